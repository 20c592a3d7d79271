// The pool-per-block mode of the fuzz build (KV_POOL_MALLOC) must leave a
// global-pool block that nobody frees visible to the leak checker: the pool
// may not keep it reachable. This program is the pool's code built in that
// mode; it loses one block on a thread that then ends (so no stale copy of
// the pointer stays on a live stack), asks the leak checker, and frees the
// block again through a copy the checker cannot read. Exit 0: the lost
// block was reported and a block still held was not.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <thread>

#include "gxmemman/pool.h"

namespace {

constexpr uintptr_t kHide = 0x5AA5000000000000u;
volatile uintptr_t g_lostHidden = 0;
void* volatile g_held = nullptr;

}  // namespace

int main() {
  // Nothing lost yet: the checker finds no leak (the pool's own record and
  // a block the program still points to are reachable).
  std::thread([] { g_held = vmAlloc(48, 0); }).join();
  if (!g_held) return 2;
  if (__lsan_do_recoverable_leak_check() != 0) {
    std::fprintf(stderr, "a leak was reported before any block was lost\n");
    return 1;
  }
  std::thread([] {
    void* p = vmAlloc(100, 0);
    g_lostHidden = reinterpret_cast<uintptr_t>(p) ^ kHide;
  }).join();
  if (g_lostHidden == kHide) return 2;  // the allocation failed
  const int leaked = __lsan_do_recoverable_leak_check();
  vmFree(reinterpret_cast<void*>(g_lostHidden ^ kHide));
  vmFree(g_held);
  if (leaked == 0) {
    std::fprintf(stderr, "a global-pool block nobody points to was not reported\n");
    return 1;
  }
  std::printf("the lost block was reported\n");
  return 0;
}
