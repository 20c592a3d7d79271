#include "store/docui.h"

namespace {

DOCUIHOOKS g_hooks{};

}  // namespace

void docSetUiHooks(const DOCUIHOOKS* hooks) { g_hooks = hooks ? *hooks : DOCUIHOOKS{}; }

void docErrorBox(uint32_t stringId) {
  if (g_hooks.errorBox) g_hooks.errorBox(stringId);
}

int32_t docAskMissingPicture(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture) {
  return g_hooks.missingPicture ? g_hooks.missingPicture(frame, document, picture) : 1;
}
