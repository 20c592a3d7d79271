// One fuzz target: a function that hands a byte string to one reader and
// frees whatever the reader built.
//
// Built with libFuzzer (KV_FUZZ_MAIN), KV_FUZZ_TARGET(name) becomes the
// fuzzer's entry; in the test build it registers the function by name so
// that the replay tests can feed it every saved input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kvfuzz {

using TargetFn = int (*)(const uint8_t* data, size_t size);

inline std::map<std::string, TargetFn>& Targets() {
  static std::map<std::string, TargetFn> targets;
  return targets;
}

struct Registration {
  Registration(const char* name, TargetFn fn) { Targets()[name] = fn; }
};

// Sets up what every target shares once per process: user folders in a
// private temporary folder (nothing reads or writes the real user's
// files) and no slot trace or scripted answers.
void PrepareProcess();

}  // namespace kvfuzz

#if defined(KV_FUZZ_MAIN)
#define KV_FUZZ_TARGET(name)                                                    \
  static int kvFuzzOne(const uint8_t* data, size_t size);                       \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                          \
    kvfuzz::PrepareProcess();                                                   \
    return 0;                                                                   \
  }                                                                             \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {     \
    return kvFuzzOne(data, size);                                               \
  }                                                                             \
  static int kvFuzzOne(const uint8_t* data, size_t size)
#else
#define KV_FUZZ_TARGET(name)                                                    \
  static int kvFuzzOne_##name(const uint8_t* data, size_t size);                \
  static const kvfuzz::Registration kvFuzzRegistration_##name(#name, kvFuzzOne_##name); \
  static int kvFuzzOne_##name(const uint8_t* data, size_t size)
#endif
