// The launcher: starts the designer found in its own folder so that it
// imports a playlist from the media player's library ("-w:" and the
// application's name), and ends at once.
#pragma once

#include <string>
#include <vector>

namespace kvwmp {

// The designer's file name beside the launcher, and the application whose
// library the designer imports from.
inline constexpr const char* kDesignerName = "kvl";
inline constexpr const char* kApplicationName = "Windows Media Player";

// The designer's arguments for a launcher at `self` (its full path): the
// program beside it, then the import switch. Empty when `self` is empty or
// names no folder, or when the launcher itself carries the designer's name
// (it never starts itself).
std::vector<std::string> LaunchArguments(const std::string& self);

}  // namespace kvwmp
