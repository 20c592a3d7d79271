// The print manager's process: the queue served on the session bus.
#pragma once

#include <string>

namespace pm {

struct PMSERVEROPTIONS {
  int idleSeconds = 30;  // ends this long after the queue emptied
};

// Runs the print manager until it has been idle long enough or the bus goes
// away. The exit status: 0, or 1 with the reason on standard error.
int pmRunServer(const PMSERVEROPTIONS& options);

// The window's door for a user: lists the queue ("--jobs") or presses the
// window's button on a job of the list ("--press INDEX"). Exit status 0, or
// 1 with the reason on standard error.
int pmWindowCommand(const std::string& command, int index);

struct PMRENDEROPTIONS {
  std::string path;  // the PNG file (relative to the working folder)
  int width = 400;
  std::string face;  // empty: the system's font
};
// Has the running print manager draw its window into a PNG file. Exit
// status 0, or 1 with the reason on standard error.
int pmRenderCommand(const PMRENDEROPTIONS& options);

}  // namespace pm
