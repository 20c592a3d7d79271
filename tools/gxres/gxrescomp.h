// The resource compiler: reads .gxr text files and writes a C++ source with
// one table sorted by (kind, id).
#pragma once

#include <string>
#include <vector>

namespace gxres {

struct Source {
  std::string name;  // for messages
  std::string text;  // UTF-8
};

// Compiles the sources into a C++ source defining `const GXRESTABLE
// gxres_<module>`. Returns false with a message naming file and line on the
// first error (duplicate (kind, id), bad escape, bad UTF-8, unknown kind,
// malformed entry).
bool Compile(const std::vector<Source>& sources, const std::string& module, std::string* cpp, std::string* error);

}  // namespace gxres
