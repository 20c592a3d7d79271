// Module version record. There are no version resources on this platform:
// every deliverable exports one record under the name "kvModuleVersion",
// compiled in by the build, and readers find it with dlsym.
#pragma once

#include <cstdint>

extern "C" {
struct GXMODULEVERSION {
  uint16_t major, minor, build, revision;
};
}

// Defines the record of the module being built (once per deliverable).
// Every module exports the same name on purpose, so the record is kept out
// of the address sanitizer's one-definition check (a global in a section of
// its own is not instrumented).
#define GX_DEFINE_MODULE_VERSION()                                              \
  extern "C" __attribute__((visibility("default"), used, section(".kvversion"))) \
  const GXMODULEVERSION kvModuleVersion = {KV_VERSION_MAJOR, KV_VERSION_MINOR, \
                                           KV_VERSION_BUILD, KV_VERSION_REVISION}
