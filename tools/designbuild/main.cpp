// designbuild: writes the shipped adaptive designs into a template folder,
// one file per design and label type ("music-disc.dst", ...), the same
// bytes on every run. Each design's picture part shows a picture of the
// shipped clip art (drawn by artbuild), kept in the design's files.
//
//   designbuild FOLDER CLIPART
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "designs.h"
#include "kvos/cliargs.h"

namespace {

const kvcli::Tool kTool = {"designbuild",
                           "usage: designbuild FOLDER CLIPART\n"
                           "Writes the shipped adaptive designs into the template folder FOLDER: one\n"
                           "file per design and label type, catalogued as \"<label type>\\<group>\\<design>\".\n"
                           "Each design's picture part shows its picture of the clip-art folder CLIPART.\n"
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

// Reads a picture of the clip-art folder whole: a regular file (opened
// without waiting on anything else) of at most 4 MB that is a PNG image.
bool ReadPicture(const std::string& path, designbuild::Picture* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  constexpr off_t kMost = 4 << 20;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMost;
  if (ok) {
    out->png.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < out->png.size()) {
      const ssize_t n = ::read(fd, out->png.data() + got, out->png.size() - got);
      ok = n > 0;
      if (ok) got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok && designbuild::PngSize(out->png, &out->width, &out->height);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc != 3) return kvcli::Refuse(kTool, "needs a FOLDER and the CLIPART folder", nullptr);
  std::string folder = argv[1];
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "designbuild: %s is no folder\n", argv[1]);
    return 1;
  }
  if (folder.back() != '/') folder += '/';
  std::string clipart = argv[2];
  if (clipart.empty() || clipart.back() != '/') clipart += '/';
  int written = 0;
  for (const designbuild::Design& d : designbuild::Designs()) {
    designbuild::Picture picture;
    if (!ReadPicture(clipart + d.picture, &picture)) {
      std::fprintf(stderr, "designbuild: %s%s is no PNG picture that can be read\n", clipart.c_str(), d.picture);
      return 1;
    }
    for (const designbuild::LabelType& type : designbuild::LabelTypes()) {
      const std::string path = folder + d.file + "-" + type.fileSuffix + ".dst";
      const std::vector<uint8_t> bytes = designbuild::DesignFile(d, type, picture);
      if (bytes.empty()) {
        std::fprintf(stderr, "designbuild: %s could not be made (no memory)\n", path.c_str());
        return 1;
      }
      if (!WriteWhole(path, bytes)) {
        std::fprintf(stderr, "designbuild: %s could not be written\n", path.c_str());
        return 1;
      }
      ++written;
    }
  }
  std::printf("designbuild: %d designs written into %s\n", written, argv[1]);
  return 0;
}
