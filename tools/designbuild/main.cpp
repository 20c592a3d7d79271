// designbuild: writes the shipped adaptive designs into a template folder,
// one file per design and label type ("music-disc.dst", ...), the same
// bytes on every run.
//
//   designbuild FOLDER
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "designs.h"
#include "kvos/cliargs.h"

namespace {

const kvcli::Tool kTool = {"designbuild",
                           "usage: designbuild FOLDER\n"
                           "Writes the shipped adaptive designs into the template folder FOLDER: one\n"
                           "file per design and label type, catalogued as \"<label type>\\<group>\\<design>\".\n"
                           "  --               every argument after it is a file name\n"
                           "  --help, --version\n",
                           {}};

// Writes a file whole beside its place and moves it there, so that a
// reader never sees half of it and a link at the place is replaced, not
// written through.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc != 2) return kvcli::Refuse(kTool, "needs one FOLDER", nullptr);
  std::string folder = argv[1];
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "designbuild: %s is no folder\n", argv[1]);
    return 1;
  }
  if (folder.back() != '/') folder += '/';
  int written = 0;
  for (const designbuild::Design& d : designbuild::Designs())
    for (const designbuild::LabelType& type : designbuild::LabelTypes()) {
      const std::string path = folder + d.file + "-" + type.fileSuffix + ".dst";
      if (!WriteWhole(path, designbuild::DesignFile(d, type))) {
        std::fprintf(stderr, "designbuild: %s could not be written\n", path.c_str());
        return 1;
      }
      ++written;
    }
  std::printf("designbuild: %d designs written into %s\n", written, argv[1]);
  return 0;
}
