// Command-line conventions every tool follows: "--help" prints the usage on
// standard output and exits 0, "--version" prints the version, an option the
// tool does not know is refused with the usage on standard error and exit
// status 2, so no option is ever taken for a file name, and "--" ends the
// options: what follows it is an operand even when it begins with "-". A
// tool checks its arguments with Check() before reading them itself.
#pragma once

#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>

// The version comes from the build's version definitions.
#define KV_CLI_TEXT_(x) #x
#define KV_CLI_TEXT(x) KV_CLI_TEXT_(x)
#define KV_VERSION_TEXT                                                             \
  KV_CLI_TEXT(KV_VERSION_MAJOR) "." KV_CLI_TEXT(KV_VERSION_MINOR) "." KV_CLI_TEXT( \
      KV_VERSION_BUILD) "." KV_CLI_TEXT(KV_VERSION_REVISION)

namespace kvcli {

// An option a tool takes and how many values follow it.
struct Option {
  const char* name;
  int values;
};

struct Tool {
  const char* name;   // the program's name, as messages give it
  const char* usage;  // the whole usage text, ending with a newline
  std::initializer_list<Option> options;
};

inline void PrintUsage(const Tool& tool, FILE* to) { std::fputs(tool.usage, to); }

// Refuses a call with a reason, then the usage, on standard error; returns 2.
inline int Refuse(const Tool& tool, const char* why, const char* what) {
  std::fprintf(stderr, "%s: %s%s%s\n", tool.name, why, what ? " " : "", what ? what : "");
  PrintUsage(tool, stderr);
  return 2;
}

// Returns -1 when the tool goes on reading its arguments; otherwise the
// status to exit with (0 after --help or --version, 2 after an unknown
// option or an option missing its value). A lone "-" is an operand (the
// tools read no standard input through it, but it is no option either).
//
// On -1 the arguments are left for the tool's own reading without the
// "--": each operand that followed it and begins with "-" is handed on as
// "./" and its name, the same file, which no reading takes for an option.
inline int Check(int& argc, char** argv, const Tool& tool) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "--")) {
      // Names made here live as long as the program.
      static std::deque<std::string> names;
      for (int k = i + 1; k < argc; ++k) {
        if (argv[k][0] == '-') {
          names.push_back(std::string("./") + argv[k]);
          argv[k] = names.back().data();
        }
        argv[k - 1] = argv[k];
      }
      argv[--argc] = nullptr;
      return -1;
    }
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      PrintUsage(tool, stdout);
      return 0;
    }
    if (!std::strcmp(a, "--version")) {
      std::printf("%s %s\n", tool.name, KV_VERSION_TEXT);
      return 0;
    }
    if (a[0] != '-' || !a[1]) continue;
    const Option* known = nullptr;
    for (const Option& o : tool.options)
      if (!std::strcmp(o.name, a)) known = &o;
    if (!known) return Refuse(tool, "unknown option", a);
    if (argc - 1 - i < known->values) return Refuse(tool, "missing value for", a);
    i += known->values;
  }
  return -1;
}

}  // namespace kvcli
