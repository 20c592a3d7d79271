// gxres: compiles a module's .gxr files into a C++ source.
//   gxres <module> <output.cpp> <input.gxr>...
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kvos/cliargs.h"
#include "gxrescomp.h"

namespace {
// Reads every input whole into memory, compiles them in one call so that an id repeated in two
// files is caught, and writes the result beside the output before renaming it into place. A file
// that cannot be read, a compile error or a failed write ends the run with exit code 1 and a
// message on stderr.
const kvcli::Tool kTool = {
    "gxres",
    "usage: gxres <module> <output.cpp> <input.gxr>...\n"
    "Compiles a module's resource files into a C++ source.\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {}};
}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc < 3) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  std::vector<gxres::Source> sources;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gxres: cannot read %s\n", argv[i]);
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    sources.push_back({argv[i], ss.str()});
  }
  std::string cpp, error;
  if (!gxres::Compile(sources, argv[1], &cpp, &error)) {
    std::fprintf(stderr, "gxres: %s\n", error.c_str());
    return 1;
  }
  // The output keeps its old content until the new text is complete. The stream lives in its own
  // block so that it is closed before the rename.
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << cpp;
    if (!out.flush()) {
      std::fprintf(stderr, "gxres: cannot write %s\n", argv[2]);
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "gxres: cannot write %s\n", argv[2]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
