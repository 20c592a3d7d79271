// Runs one of the suite's command-line tools from the build's program
// folder and keeps its exit status and the lines of its standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
  int status = -1;
  std::vector<std::string> lines;
};

inline ToolRun RunTool(const char* program, const std::string& args) {
  ToolRun r;
  const std::string command = std::string(KV_BIN_DIR) + "/" + program + " " + args + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) r.lines.push_back(line);
  return r;
}
