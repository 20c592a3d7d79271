// Message boxes by string id and remembered answers (see winmsg.h).
#include "windows/winmsg.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "windows/docrec.h"
#include "windows/shell.h"

namespace {

constexpr const char16_t* kMainSection = u"BCPlumerix";
constexpr uint32_t kStrDone = 2132;
constexpr const char16_t* kWarnPref = u"WarnPref";
constexpr const char16_t* kWarnPrefAnswer = u"WarnPrefAnswer";

WINREMEMBEREDRUNNER g_runner = nullptr;
// The font the running remembered dialog gives its text (control 100).
HFONT g_rememberedFont = nullptr;
constexpr uint32_t kInitDialog = 0x0110, kMsgSetFont = 1133;
constexpr intptr_t kTextControl = 100;

// The standard face at `points`, scaled for the frame window's vertical
// resolution (96 dots per inch without a context).
HFONT StandardFont(int32_t points) {
  int32_t dpi = 96;
  if (HDC dc = mnhWndFrame ? gxGetDC(mnhWndFrame) : nullptr) {
    // A reported resolution of 0 or less keeps the 96.
    if (const int32_t y = gxGetDeviceCaps(dc, GX_LOGPIXELSY); y > 0) dpi = y;
    gxReleaseDC(mnhWndFrame, dc);
  }
  GXFONTSPEC spec{};
  // Whole-number division rounds down: at 96 dots per inch 10 points give 960 / 72 = 13, 12 points
  // give 16.
  spec.height = static_cast<uint16_t>(points * dpi / 72);
  const std::u16string face = gxGetStandardFace();
  // At most GX_FACE_UNITS - 1 units are copied into the zeroed spec, so a long face name is cut
  // and still terminated.
  std::memcpy(spec.face, face.data(), std::min<size_t>(face.size(), GX_FACE_UNITS - 1) * sizeof(GXCHAR));
  return gxCreateFont(nullptr, &spec);
}

// The string of an id, or empty; the product name always loads.
std::u16string Text(uint32_t id, int32_t capacity) {
  std::u16string buffer(static_cast<size_t>(capacity) + 1, u'\0');
  const int32_t n = gxLoadString(nullptr, id, buffer.data(), capacity + 1);
  buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buffer;
}

}  // namespace

int32_t winMessageBox(HWND parent, uint32_t textId, uint32_t titleId, uint32_t flags) {
  // The loaded strings only decide whether the box may be shown; the box itself is given the ids.
  const std::u16string text = Text(textId, 256);
  const std::u16string title = Text(titleId, 128);
  if ((text.empty() && textId != WIN_PRODUCT_NAME_ID) || (title.empty() && titleId != WIN_PRODUCT_NAME_ID)) return 0;
  // Done only once the box is certain to be asked for, so a refused call leaves the capture as it
  // was.
  gxReleaseCapture();
  // By id, so that the box is known by its text's id (scripts answer it so).
  return gxMessageBoxHelp(parent ? parent : mnhWndFrame, GXMAKEINTRESOURCE(textId), GXMAKEINTRESOURCE(titleId), flags,
                          0);
}

// With the setting absent, the default 1 makes the lowest bit count as ticked: winWarnOnce with
// bit 1 then returns 1 without a dialog, and winAskRemembered with bit 1 returns 0 while no answer
// is stored.
uint16_t winWarnPrefs() { return static_cast<uint16_t>(gxGetCfgInt(kMainSection, kWarnPref, 1)); }
uint16_t winWarnPrefAnswers() { return static_cast<uint16_t>(gxGetCfgInt(kMainSection, kWarnPrefAnswer, 0)); }

void winSaveWarnPrefs(uint16_t prefs, uint16_t answers) {
  gxWriteCfgInt(kMainSection, kWarnPref, prefs);
  gxWriteCfgInt(kMainSection, kWarnPrefAnswer, answers);
}

int32_t winRememberedDialog(HWND parent, uint32_t dialogId, int32_t* ticked) {
  // Cleared before anything can return, so a dialog that fails to load never looks ticked and the
  // callers save nothing.
  if (ticked) *ticked = 0;
  if (g_runner) return g_runner(parent, dialogId, ticked);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, dialogId, &count);
  if (!items || count < 1) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  // The dialog procedure gets its font through this global, so it must be set before the dialog
  // runs and deleted only after it has ended.
  g_rememberedFont = winDialogFont();
  const int32_t result = gxGenDialogBox(nullptr, dialogId, parent, winRememberedDialogProc, items, count, 0);
  // The first item is the tick box. It is read whichever button ended the dialog, and must be read
  // before the items are freed.
  if (ticked) *ticked = items[0].value != 0 ? 1 : 0;
  if (g_rememberedFont) gxDeleteFont(g_rememberedFont);
  g_rememberedFont = nullptr;
  gxFreeDialogData(items, count);
  return result;
}

HFONT winDialogFont() { return StandardFont(10); }
HFONT winConnectDialogFont() { return StandardFont(12); }

LRESULT winRememberedDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == kInitDialog) {
    int32_t n = 0;
    const HWND* children = gxGetChildren(dialog, &n);
    for (int32_t i = 0; i < n; ++i)
      if (gxGetWindowId(children[i]) == kTextControl)
        SendMessage(children[i], kMsgSetFont, reinterpret_cast<WPARAM>(g_rememberedFont), 0);
    return 0;
  }
  if (message == WM_COMMAND) return LOWORD(wParam) == 1 ? 1 : 0;
  return 0;
}

void winSetRememberedRunner(WINREMEMBEREDRUNNER runner) { g_runner = runner; }

int32_t winWarnOnce(HWND parent, uint32_t dialogId, uint16_t bit) {
  const uint16_t prefs = winWarnPrefs();
  if (prefs & bit) return 1;
  int32_t ticked = 0;
  const int32_t result = winRememberedDialog(parent, dialogId, &ticked);
  // From then on calls return 1, even if this dialog was ticked and ended with 0.
  if (ticked) winSaveWarnPrefs(static_cast<uint16_t>(prefs | bit), static_cast<uint16_t>(winWarnPrefAnswers() | bit));
  return result;
}

int32_t winAskRemembered(HWND parent, uint32_t dialogId, uint16_t bit) {
  const uint16_t prefs = winWarnPrefs();
  if (prefs & bit) return (winWarnPrefAnswers() & bit) ? 1 : 0;
  int32_t ticked = 0;
  const int32_t result = winRememberedDialog(parent, dialogId, &ticked);
  if (ticked) {
    uint16_t answers = winWarnPrefAnswers();
    // The bit is cleared as well as set, because an earlier answer may still be stored: with bit 4
    // and answers 6, a result of 0 stores 2 and any other result keeps 6.
    answers = static_cast<uint16_t>(result ? (answers | bit) : (answers & ~bit));
    winSaveWarnPrefs(static_cast<uint16_t>(prefs | bit), answers);
  }
  return result;
}

void winOrderPair(int32_t* a, int32_t* b) {
  if (!a || !b || *b >= *a) return;
  const int32_t t = *a;
  *a = *b;
  *b = t;
}

uint32_t winSnapScaled(uint32_t value, uint32_t b, uint32_t c) {
  if (!b || !c) return 0;
  // Both divisions round down, so the result is never above the value: 1010 with b 72 and c 1200
  // gives 60, then 1000. The products need 64 bits; each quotient is cut to its low 32.
  const uint64_t down = static_cast<uint64_t>(value) * b / c;
  const uint64_t up = (down & 0xFFFFFFFFu) * c / b;
  return static_cast<uint32_t>(up);
}

const char16_t* winFormatGlobalColor(int32_t index, const GXCOLORTAB* table, int32_t count) {
  static char16_t text[41];
  text[0] = 0;
  if (!table || index < 0 || index >= count) return text;
  const GXCOLORTAB& e = table[index];
  std::u16string out;
  // At most 30 units of name and the 7 of ":rrggbb" make 37, within the 40 the buffer holds beside
  // its terminator.
  for (int32_t i = 0; i < 30 && e.name[i]; ++i) out.push_back(e.name[i]);
  char hex[16];
  // The mask keeps the number to six digits: 0x00FF8000 gives ":ff8000".
  std::snprintf(hex, sizeof hex, ":%06lx", static_cast<unsigned long>(e.rgb & 0xFFFFFFu));
  for (const char* p = hex; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  if (out.size() > 40) out.resize(40);
  std::memcpy(text, out.data(), out.size() * sizeof(char16_t));
  text[out.size()] = 0;
  return text;
}

char16_t* winDocStrDup(DOCUMENTSTR* document, const char16_t* text) {
  if (!document || !text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  // The largest length let through needs 0x80000000 bytes with its terminator, which still fits
  // the 32-bit size given to the pool.
  if (n > 0x3FFFFFFF) return nullptr;
  auto* copy = static_cast<char16_t*>(vpAlloc(winMainPool(document), static_cast<uint32_t>((n + 1) * sizeof(char16_t))));
  if (!copy) return nullptr;
  std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

void winSetDoneButton(HWND dialog, int32_t* done) {
  // The flag is set before the dialog and the string are checked, so a call that finds either
  // missing still uses up the one change and the button keeps its text.
  if (!done || *done) return;
  *done = 1;
  char16_t text[33] = {};
  if (!dialog || gxLoadString(gxGetAppRes(), kStrDone, text, 33) <= 0) return;
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; children && i < n; ++i)
    if (gxGetWindowId(children[i]) == 2) SetWindowText(children[i], text);
}

int32_t winSetMenuItemText(GXMENUOBJ* menu, uint32_t command, uint32_t stringId) {
  char16_t text[81] = {};
  if (!menu || gxLoadString(gxGetAppRes(), stringId, text, 81) <= 0 || !text[0]) return 0;
  // The command is passed twice, first to find the item and then as its new id, so the renamed
  // item still sends the same command.
  return gxModifyMenu(menu, command, MF_BYCOMMAND, command, text) ? 1 : 0;
}

// Any non-zero value is stored as 1; a null or empty key writes nothing.
void winSetDocWindowOption(const char16_t* key, int32_t on) {
  if (!key || !key[0]) return;
  gxWriteCfgInt(kMainSection, key, on ? 1 : 0);
}
