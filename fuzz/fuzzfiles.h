// Small file helpers of the fuzz targets that build a folder, run a reader
// over it and check what it left.
#pragma once

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fuzzfiles {

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names a folder holds ("." and ".." included); none for a folder that
// cannot be read.
inline std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) names.insert(e->d_name);
    closedir(dir);
  }
  return names;
}

}  // namespace fuzzfiles
