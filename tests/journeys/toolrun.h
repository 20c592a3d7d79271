// Runs one of the suite's command-line tools from the build's program
// folder and keeps its exit status, the lines of its standard output and
// what it wrote to standard error (apart: a check that a tool says nothing
// there sees what it said).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string err;  // standard error, unless the arguments send it elsewhere
};

inline ToolRun RunTool(const char* program, const std::string& args) {
  ToolRun r;
  const char* tmp = std::getenv("TMPDIR");
  std::string errFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtoolrun-XXXXXX";
  const int fd = mkstemp(errFile.data());
  if (fd < 0) return r;
  close(fd);
  // The caller's own redirections stand inside the braces; what is left of
  // standard error goes to the file.
  const std::string command =
      "{ " + std::string(KV_BIN_DIR) + "/" + program + " " + args + " ; } 2>'" + errFile + "'";
  FILE* p = popen(command.c_str(), "r");
  if (p) {
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) r.lines.push_back(line);
    std::ifstream e(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  }
  std::remove(errFile.c_str());
  return r;
}

// The text pdftotext reads from a PDF file, in the order of its lines
// (empty when it cannot be read).
inline std::string PdfText(const std::string& pdf) {
  std::string out;
  FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
