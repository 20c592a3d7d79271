// The disc-printer engine module's exports.
#include "prengine.h"

// Creates disc-printer engines for a host and answers whether disc printing is possible: the
// filter builds a short-lived engine, asks it for devices and releases it, and the availability
// entry hands out the menu text before giving the filter's answer.
#define FLASHCD_EXPORT extern "C" __attribute__((visibility("default")))

FLASHCD_EXPORT KorvalineBitmapPrintEngine* InitBitmapPrintEngineUnicode(const char16_t* engineFolder,
                                                                        const char16_t* userFolder) {
  return flashcd::NewEngine(engineFolder, userFolder);
}

FLASHCD_EXPORT int32_t PrintEngineFilterUnicode(const char16_t* engineFolder, const char16_t* userFolder) {
  KorvalineBitmapPrintEngine* e = flashcd::NewEngine(engineFolder, userFolder);
  if (!e) return 0;
  // A null name asks whether there is any device at all.
  const int32_t available = e->ops->IsAvailable(e, nullptr);
  e->ops->Release(e);
  return available;
}

FLASHCD_EXPORT int32_t PrintEngineAvailableUnicode(char16_t* menuText, const char16_t* engineFolder,
                                                   const char16_t* userFolder) {
  if (menuText) {
    // 127 units plus the terminator, so menuText must have room for 128.
    const std::u16string text = flashcd::prMenuText().substr(0, 127);
    std::copy(text.begin(), text.end(), menuText);
    menuText[text.size()] = 0;
  }
  return PrintEngineFilterUnicode(engineFolder, userFolder);
}
