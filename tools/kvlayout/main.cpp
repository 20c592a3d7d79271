// kvlayout: lays out a text fixture (see kvl/text/layoutfixture.h) and prints
// every line record, so that a layout can be read and diffed.
//   kvlayout FIXTURE        lay out at once
//   kvlayout --idle FIXTURE lay out one line per idle turn
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "kvos/cliargs.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "kvos/fileio.h"

namespace {
const kvcli::Tool kTool = {
    "kvlayout",
    "usage: kvlayout [--idle] FIXTURE\n"
    "Lays out a text fixture and prints every line record.\n"
    "  --idle  lay out one line per idle turn, as the designer does in the background\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {{"--idle", 0}}};
}  // namespace

int main(int argc, char** argv) {
  bool idle = false;
  const char* path = nullptr;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--idle")) idle = true;
    else if (!path) path = argv[i];
    else return kvcli::Refuse(kTool, "more than one FIXTURE", nullptr);
  }
  if (!path) return kvcli::Refuse(kTool, "no FIXTURE given", nullptr);
  std::string text;  // a regular file only: never waits on a FIFO
  if (!kvos::ReadFileCapped(path, size_t{1} << 30, &text)) {
    std::fprintf(stderr, "kvlayout: cannot read %s\n", path);
    return 2;
  }
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad(text, &error);
  if (!fx) {
    std::fprintf(stderr, "kvlayout: %s\n", error.c_str());
    return 1;
  }
  TEXTSTORESTR* store = txtFixtureStore(fx);
  if (idle) {
    txtFixtureIdleLayout(fx);
  } else {
    txtFormatStoreFully(store, nullptr, 0);
  }
  txtAlignAllLines(store);
  std::fputs(txtDumpLines(store, txtFixtureFirstShown(fx)).c_str(), stdout);
  std::printf("room exhausted %d\n", txtLayoutState()->roomExhausted);
  txtFixtureFree(fx);
  return 0;
}
