// The imaging kit's scanner library. Scanners are reached through a
// source manager this system does not install, so every call answers that
// there is none and changes nothing.
#include "kitpix.h"

extern "C" {

KIT_EXPORT int32_t L_TwainInitSession(HTWAINSESSION* session, void*) {
  if (session) *session = nullptr;
  return ERROR_TWAIN_NO_SOURCE_MANAGER;
}
KIT_EXPORT int32_t L_TwainEndSession(HTWAINSESSION) { return ERROR_TWAIN_NO_SOURCE_MANAGER; }
KIT_EXPORT int32_t L_TwainGetSources(HTWAINSESSION, TWAINSOURCECALLBACK, uint32_t, uint32_t, void*) {
  return ERROR_TWAIN_NO_SOURCE_MANAGER;
}
KIT_EXPORT int32_t L_TwainSelectSource(HTWAINSESSION, void*) { return ERROR_TWAIN_NO_SOURCE_MANAGER; }
KIT_EXPORT int32_t L_TwainAcquire(HTWAINSESSION, pBITMAPHANDLE, uint32_t, TWAINBITMAPCALLBACK, uint32_t,
                                  const char16_t*, void*) {
  return ERROR_TWAIN_NO_SOURCE_MANAGER;
}

}  // extern "C"
