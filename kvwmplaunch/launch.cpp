/*
 * Builds the designer's command by replacing the file name in the launcher's own path, and
 * compares without case so that it never returns itself.
 */
#include "launch.h"

#include <strings.h>

namespace kvwmp {

std::vector<std::string> LaunchArguments(const std::string& self) {
  const size_t slash = self.rfind('/');
  if (self.empty() || slash == std::string::npos) return {};
  const std::string program = self.substr(0, slash + 1) + kDesignerName;
  if (program.size() > 4096 || strcasecmp(program.c_str(), self.c_str()) == 0) return {};
  return {program, std::string("-w:") + kApplicationName};
}

}  // namespace kvwmp
