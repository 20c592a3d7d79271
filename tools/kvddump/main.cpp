// kvddump FILE...: prints each document's head, directory, body slots and
// tables.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "kvos/cliargs.h"
#include "kvos/codepage.h"
#include "kvddump.h"
#include "kvos/fileio.h"

namespace {
const kvcli::Tool kTool = {
    "kvddump",
    "usage: kvddump FILE...\n"
    "Prints each document's head, directory, body slots and tables.\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {}};
}  // namespace

int main(int argc, char** argv) {
  // 8-bit text of older documents is read in the user's locale's character
  // set, as the designer reads it.
  kvos::UseLocaleCodePage();
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc < 2) return kvcli::Refuse(kTool, "no FILE given", nullptr);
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
