// stockbuild <description.txt> <output.dbx>: writes the stock file that the
// text description describes (format in stockbuild.h).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "stockbuild.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stockbuild <description.txt> <output.dbx>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "stockbuild: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  stockbuild::Description d;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!stockbuild::Parse(text.str(), &d, &error) || !stockbuild::Write(d, &bytes, &error)) {
    std::fprintf(stderr, "stockbuild: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Written beside the target first, so that a failed run leaves no
  // half-written stock file behind.
  std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "stockbuild: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "stockbuild: cannot write %s\n", argv[2]);
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
