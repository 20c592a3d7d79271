// kvdsample FILE: writes the sample document of the document store's
// round-trip test (format tables of every kind, a main text of several
// paragraphs, one page) as a label document.
#include <cstdio>

#include "kvos/cliargs.h"
#include "sampledoc.h"

namespace {
const kvcli::Tool kTool = {
    "kvdsample",
    "usage: kvdsample FILE\n"
    "Writes the sample document of the document store's round-trip test to FILE.\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {}};
}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc != 2) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  sampledoc::Document doc;
  if (!sampledoc::Build(&doc.d)) {
    std::fprintf(stderr, "kvdsample: the sample could not be built\n");
    return 1;
  }
  sampledoc::Bytes bytes = sampledoc::WriteContainer(&doc.d);
  FILE* f = bytes.empty() ? nullptr : std::fopen(argv[1], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "kvdsample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
