// A program of the store and the subsystems below it, linked as a tool that
// only reads and writes documents links them (kvlstore): every seam through
// which an engine reaches the engine or the store above it must be filled
// before main, or such a tool would lay out, free and read documents with
// the seams' quiet answers (objects of a freed paragraph left behind, no
// stock file recognised). Run by the test command as kvl_store_seams.
#include <cstdio>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/storeservices.h"
#include "doc/textservices.h"

namespace {

using Entry = void (*)();

// The number of empty entries of a table made only of function pointers,
// each named on standard error.
template <typename Table>
int EmptyEntries(const Table& table, const char* name) {
  static_assert(sizeof(Table) % sizeof(Entry) == 0, "a seam table holds function pointers only");
  int empty = 0;
  for (size_t i = 0; i < sizeof(Table) / sizeof(Entry); ++i) {
    Entry entry;
    std::memcpy(&entry, reinterpret_cast<const char*>(&table) + i * sizeof(Entry), sizeof entry);
    if (!entry) {
      std::fprintf(stderr, "%s: entry %zu is not filled\n", name, i);
      ++empty;
    }
  }
  return empty;
}

}  // namespace

int main() {
  const int empty = EmptyEntries(docCanvasServices, "docCanvasServices") +
                    EmptyEntries(docTextServices, "docTextServices") +
                    EmptyEntries(docStoreServices, "docStoreServices");
  if (empty) {
    std::fprintf(stderr, "%d seams of the engines and the store are empty without the designer\n", empty);
    return 1;
  }
  return 0;
}
