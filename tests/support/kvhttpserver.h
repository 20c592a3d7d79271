// A local HTTP server for the tests: python3's http.server over a folder,
// on a port the system picks; stopped when the object goes.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// The constructor blocks until the child process has written its port into a pipe, so Port() is
// settled once construction returns; 0 means that no port was read.
extern char** environ;

namespace bctest {

class LocalHttpServer {
 public:
  explicit LocalHttpServer(const std::string& folder) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The socket listens before its port is printed, so a client may connect once the port is
    // read; unflushed, the number would stay in Python's buffer, since stdout is a pipe.
    const std::string code =
        "import http.server,functools,sys\n"
        "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
        "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),h)\n"
        "print(s.server_address[1],flush=True)\n"
        "s.serve_forever()\n";
    std::string f = folder;
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>("-c"), const_cast<char*>(code.c_str()),
                    f.data(), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // Were this write end left open, a child that died without printing would never give the read
    // below its end of file.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    if (in && pid_ && std::fscanf(in, "%d", &port_) != 1) port_ = 0;
    if (in) std::fclose(in);
  }
  ~LocalHttpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      // Reaps the child, which would otherwise stay a zombie.
      waitpid(pid_, &status, 0);
    }
  }
  int Port() const { return port_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace bctest
