// Compiled into every program and test executable that links the drawing
// layer (an interface source of gxgdi), so that the one rule below lives in
// one place. fontconfig keeps the configuration FcInit loads (the font
// list and its caches) for the life of the process and frees none of it at
// exit; LeakSanitizer leaves fontconfig's own blocks alone and a sanitizer
// build exits with 0. Leaks of our own code still count. LeakSanitizer
// reads these hooks from the executable, not from a shared library, which
// is why they are not part of gxgdi itself.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
