// kvprnsvr: the print manager. Started on demand by a designer that submits
// a print job; it serves the queue on the user's session bus and ends once
// the queue has been empty for a while.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvos/cliargs.h"
#include "server.h"

namespace {
// Turns the command line into one of two roles: serving the print queue in this process, or
// sending one request to the running print manager and ending with the result. Arguments are read
// left to right, and the first of --jobs, --press or --render settles the role; the server starts
// only when the loop ends without one.
const kvcli::Tool kTool = {
    "kvprnsvr",
    "usage: kvprnsvr [--idle SECONDS]\n"
    "       kvprnsvr --jobs\n"
    "       kvprnsvr --press INDEX\n"
    "       kvprnsvr --render FILE [--width PIXELS] [--face NAME]\n"
    "Serves the print queue on the session bus until it has been empty for\n"
    "SECONDS (default 30). --jobs lists the queued jobs of the running print\n"
    "manager; --press presses the print manager's job button on the job of\n"
    "that line (cancel, delete or check the job). --render draws the print\n"
    "manager's window as it stands into the PNG file FILE (PIXELS wide,\n"
    "default 400; its texts in the font NAME, default the system's).\n",
    {{"--idle", 1}, {"--jobs", 0}, {"--press", 1}, {"--render", 1}, {"--width", 1}, {"--face", 1}}};

bool Number(const char* text, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // strtol stops at the first character it cannot use, so "12x" fails on *end; empty text leaves
  // *end zero and needs its own test. Overflow yields LONG_MAX, which the upper limit refuses.
  if (!text[0] || *end || v < 0 || v > 86400) return false;
  *out = static_cast<int>(v);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const int checked = kvcli::Check(argc, argv, kTool);
  // Must come before the loop, which takes values with argv[++i] without testing argc.
  if (checked >= 0) return checked;
  pm::PMSERVEROPTIONS options;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--idle")) {
      if (!Number(argv[++i], &options.idleSeconds)) return kvcli::Refuse(kTool, "not a number of seconds:", argv[i]);
    } else if (!std::strcmp(argv[i], "--jobs")) {
      return pm::pmWindowCommand("jobs", 0);
    } else if (!std::strcmp(argv[i], "--press")) {
      int index = 0;
      // Lines count from 0, as --jobs prints them; the print manager itself refuses an index past
      // its list.
      if (!Number(argv[++i], &index)) return kvcli::Refuse(kTool, "not a line of the job list:", argv[i]);
      return pm::pmWindowCommand("press", index);
    } else if (!std::strcmp(argv[i], "--render")) {
      pm::PMRENDEROPTIONS render;
      render.path = argv[++i];
      // Takes all remaining arguments, so --width and --face are accepted only after --render
      // FILE.
      for (++i; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--width")) {
          // The Render handler in server.cpp applies the same limits: change both together.
          if (!Number(argv[++i], &render.width) || render.width < 200 || render.width > 4000)
            return kvcli::Refuse(kTool, "not a width from 200 to 4000 pixels:", argv[i]);
        } else if (!std::strcmp(argv[i], "--face")) {
          render.face = argv[++i];
        } else {
          return kvcli::Refuse(kTool, "not an option of --render:", argv[i]);
        }
      }
      return pm::pmRenderCommand(render);
    } else {
      return kvcli::Refuse(kTool, "takes no operand:", argv[i]);
    }
  }
  return pm::pmRunServer(options);
}
