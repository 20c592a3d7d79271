// An OEM module for the tests: ten commands of which the first five are
// available, a purchase hint and no label hint.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int32_t bcdoemInit() { return 1; }
__attribute__((visibility("default"))) void bcdoemShutdown() {}
__attribute__((visibility("default"))) int32_t bcdoemCommand(int32_t n) { return 100 + n; }
__attribute__((visibility("default"))) int32_t bcdoemCommandAvail(int32_t n) { return n >= 0 && n < 5; }
__attribute__((visibility("default"))) int32_t bcdoemGetURLPurchaseHint(char16_t* buffer) {
  const char16_t hint[] = u"spring sale&more";
  for (int i = 0; i < static_cast<int>(sizeof hint / sizeof hint[0]); ++i) buffer[i] = hint[i];
  return 1;
}
__attribute__((visibility("default"))) int32_t bcdoemGetURLLabelHint(char16_t* buffer) {
  buffer[0] = 0;
  return 0;
}
}
