// The slots of the start-up record as far as the frame is built: what the
// designer answers now, with the least behaviour that lets a run proceed
// where the subsystems behind a slot come later.
#include <cstring>

#include "appentry.h"
#include "appframe.h"
#include "printing/printsetup.h"
#include "windows/shell.h"
#include "windows/winmsg.h"

namespace {
bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = (*a >= u'A' && *a <= u'Z') ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = (*b >= u'A' && *b <= u'Z') ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Parts of the frame that come later, with the least the start and the end
// need (docs/placeholders.md).

// The window library's remembered question (1148, answer bit 0x20): asked
// over the window until the user ticks its box, then answered as the
// user did without asking.
int32_t appAskRememberedClose(HWND window) { return winAskRemembered(window, 1148, 0x20); }

int32_t appAlwaysAgree() { return 1; }

void appNoEffect() {}

// Every view takes the measurement unit of the new locale.
void appOnLocaleChange() { winApplyUnitsAll(); }


int32_t appIsDocumentClass(intptr_t /*ignored*/, const char16_t* className) {
  if (!className) return 0;
  return EqualNoCase(className, u"BCPXBOARD") || EqualNoCase(className, u"BCDesignBar") ? 1 : 0;
}

