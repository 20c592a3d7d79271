/*
 * Passes the store's messages and questions on to one shared set of hooks.
 */
#include "store/docui.h"

namespace {

DOCUIHOOKS g_hooks{};
uint32_t g_shown = 0;

}  // namespace

void docSetUiHooks(const DOCUIHOOKS* hooks) { g_hooks = hooks ? *hooks : DOCUIHOOKS{}; }

void docErrorBox(uint32_t stringId) {
  if (!g_hooks.errorBox) return;
  // Counted only past the hook check, so a message without a hook leaves the count unchanged.
  ++g_shown;
  g_hooks.errorBox(stringId);
}

uint32_t docErrorBoxCount() { return g_shown; }

int32_t docMissingPictureDialog(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture) {
  return g_hooks.missingPicture ? g_hooks.missingPicture(frame, document, picture) : 1;
}
