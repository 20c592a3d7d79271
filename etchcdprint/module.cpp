// The LightScribe engine module's exports (the folders are not used).
#include "lsengine.h"

// Gives a host three C entry points: one makes an engine, one tells whether printing is available
// by asking a short-lived engine that it releases again, and one adds the menu text to that same
// answer.
#define ETCHCD_EXPORT extern "C" __attribute__((visibility("default")))

ETCHCD_EXPORT KorvalineBitmapPrintEngine* InitBitmapPrintEngineUnicode(const char16_t*, const char16_t*) {
  return etchcd::NewEngine();
}

ETCHCD_EXPORT int32_t PrintEngineFilterUnicode(const char16_t*, const char16_t*) {
  KorvalineBitmapPrintEngine* e = etchcd::NewEngine();
  if (!e) return 0;
  const int32_t available = e->ops->IsAvailable(e, nullptr);
  e->ops->Release(e);
  return available;
}

ETCHCD_EXPORT int32_t PrintEngineAvailableUnicode(char16_t* menuText, const char16_t* a, const char16_t* b) {
  if (menuText) {
    // Cut to 127 units, so text and closing zero take at most 128.
    const std::u16string text = etchcd::lsMenuText().substr(0, 127);
    std::copy(text.begin(), text.end(), menuText);
    menuText[text.size()] = 0;
  }
  return PrintEngineFilterUnicode(a, b);
}
