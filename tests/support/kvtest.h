// Shared helpers for the test executables.
#pragma once

#include <string>

namespace kvtest {

// The private folder this test process runs in. HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR all point
// below it; it is removed when the process ends.
const std::string& TempRoot();

// A fresh, empty folder below TempRoot() (created on each call).
std::string NewTempDir(const std::string& hint = "t");

// Every test process sees only the faces of fonts-dejavu-core and
// fonts-liberation. A fontconfig file written here before the process
// first uses fonts adds faces and rules of a test's own (a fragment:
// "<fontconfig>...</fontconfig>").
std::string ExtraFontConfig();

// The repository's source folder (for fixtures under the source tree).
std::string SourceDir();

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// Exit status of RunWithoutReadRight's child when root could not give up
// its rights (in some containers): such a test skips.
constexpr int kNoDrop = 100;

// Runs `body` in a child process that may not read `file` (root gives up its
// rights in the child), with `dir` writable and the folders above it
// passable. Returns the child's exit status, or -1.
int RunWithoutReadRight(const std::string& dir, const std::string& file, int (*body)());

}  // namespace kvtest
