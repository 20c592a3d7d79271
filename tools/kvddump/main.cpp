// kvddump FILE...: prints each document's head, directory, body slots and
// tables.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "kvddump.h"
#include "kvos/fileio.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvddump FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string read;  // a regular file only: never waits on a FIFO
    if (!kvos::ReadFileCapped(argv[i], size_t{1} << 30, &read)) {
      std::fprintf(stderr, "kvddump: cannot open %s\n", argv[i]);
      status = 1;
      continue;
    }
    const std::vector<uint8_t> bytes(read.begin(), read.end());
    std::string out;
    if (!kvddump::Dump(argv[i], bytes, &out)) status = 1;
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
  }
  return status;
}
