// bcUpdater: runs one content package update and exits.
//
//   bcUpdater <mode> <url> <localpath> <name>
//
// mode is -safe or -basic, as written (a mode in capitals is refused like
// any other text); the update keys live in localpath/name.ini, the file the
// announcements read. One instance runs per name. SIGTERM or SIGINT (the
// session ending) and SIGUSR1 (a request to stop) cancel the download after
// its current chunk; the content folder in use stays as it was.
//
// A start with the wrong operands writes the usage line, and one with an
// operand out of bounds its "Invalid arguments" line, to standard output;
// each failure also says why on standard error and exits non-zero: 2 for
// the operands, 1 for a manifest that could not be read or a package that
// could not be installed. The program that starts the updater waits for it
// and does not look at the code, so a failure is never reported as 0. A
// second instance and a cancelled update exit with 0.
#include <fcntl.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bcbcc/bcsystem.h"
#include "bcbcc/updater.h"
#include "gxmemman/fileops.h"
#include "kvos/cliargs.h"
#include "kvos/utf.h"

namespace {

const kvcli::Tool kTool = {
    "bcUpdater",
    "usage: bcUpdater MODE URL LOCALPATH NAME\n"
    "Runs one content package update and exits.\n"
    "  MODE        -safe (the new content goes to the folder not in use) or -basic\n"
    "  URL         where the package manifest is\n"
    "  LOCALPATH   the content folder; its update keys are in LOCALPATH/NAME.ini\n"
    "  NAME        the package's name (one update runs per name)\n"
    "  --help, --version\n",
    {}};

std::atomic<bool> g_finished{false};

int32_t OnNotify(int32_t id, BCUPDATENOTIFY* notify, void*) {
  if (id == 1 && notify && notify->code == 1) g_finished = true;
  return 0;  // progress is never answered with a cancel
}

// The single-instance lock of a name: a locked file in the user's runtime
// folder, held while the program runs. The file is named by the SHA-256
// digest of the name, so every name the arguments allow (up to 257
// characters) has one of a length the file system takes. -1 when another
// instance holds it, -2 when it cannot be made (errno says why), -3 when
// the digest cannot be computed.
int LockInstance(const std::string& name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || dir[0] != '/') dir = std::getenv("TMPDIR");
  if (!dir || dir[0] != '/') dir = "/tmp";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32) return -3;
  std::string file = std::string(dir) + "/bcUpdater-" + std::to_string(getuid()) + "-";
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    file += kHex[digest[i] >> 4];
    file += kHex[digest[i] & 15];
  }
  const int fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -2;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int held = errno == EWOULDBLOCK;
    close(fd);
    return held ? -1 : -2;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  // The mode is an operand that begins with "-": only a lone --help or
  // --version is taken as an option.
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--version")))
    return kvcli::Check(argc, argv, kTool);
  gxLockInit();
  bcSystem::Log(u"bcUpdater is starting up");
  if (argc != 5) {
    std::printf("Usage: bcUpdater <mode> <url> <localpath> <name>\n");
    std::fflush(stdout);
    kvcli::Refuse(kTool, "it takes four operands:", "MODE URL LOCALPATH NAME");
    bcSystem::Log(u"bcUpdater is shutting down: usage error");
    return 2;
  }
  const std::string mode = argv[1];
  const std::u16string url = kvos::ToUtf16(argv[2]), path = kvos::ToUtf16(argv[3]), name = kvos::ToUtf16(argv[4]);
  const int lock = LockInstance(argv[4]);
  if (lock == -2 || lock == -3) {
    std::fprintf(stderr, "bcUpdater: the single-instance lock for %s cannot be made: %s\n", argv[4],
                 lock == -3 ? "the SHA-256 digest that names it could not be computed" : std::strerror(errno));
    bcSystem::Log(u"bcUpdater is shutting down");
    return 1;
  }
  if (lock < 0) {
    bcSystem::Log(u"An instance of bcUpdater.exe is already running");
    bcSystem::Log(u"bcUpdater is shutting down");
    return 0;
  }
  int exitCode = 0;
  const char* failure = nullptr;
  if (url.size() > 260)
    failure = "Invalid arguments: URL is too long";
  else if (path.size() > 260)
    failure = "Invalid arguments: path is too long";
  else if (name.size() > 257)
    failure = "Invalid arguments: name is too long";
  else if (mode != "-safe" && mode != "-basic")
    failure = "Invalid arguments: mode must be -safe or -basic";
  else if (path.size() + 1 + name.size() + 4 > 260)
    // The update keys' file: a path of 260 characters at most.
    failure = "Invalid arguments: LOCALPATH/NAME.ini is too long";
  else if (std::strlen(argv[4]) + 4 > kBcMaxFileNameBytes)
    // ... whose name is one file name, of 255 bytes at most on disk.
    failure = "Invalid arguments: NAME.ini is longer than a file name may be (255 bytes)";
  else if (std::strchr(argv[4], '/'))
    failure = "Invalid arguments: name must not contain /";
  if (failure) {
    std::printf("%s\n", failure);
    std::fflush(stdout);
    std::fprintf(stderr, "bcUpdater: %s\n", failure);
    exitCode = 2;
  } else {
    bcSystem::Log(u"bcUpdater all arguments OK");
    // The signals that stop the update are taken here, not by default.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    bcFileUpdater updater;
    updater.SetID(1);
    updater.SetMode(mode == "-safe" ? BCUPDATE_SAFE : BCUPDATE_BASIC);
    updater.SetURL(url.c_str());
    updater.SetLocalPath(path.c_str());
    updater.SetNotifyProc(OnNotify, nullptr);
    // The file the announcements read: names differ in case here.
    updater.SetIniFile((path + u"/" + name + u".ini").c_str());
    bcSystem::Log(u"bcUpdater kicking off the thread");
    if (updater.UpdateFilesThreaded()) {
      const struct timespec step = {0, 50 * 1000 * 1000};
      while (!g_finished) {
        if (sigtimedwait(&stops, nullptr, &step) > 0) updater.Cancel();
      }
      updater.Join();
      if (!updater.GetManifestRead()) {
        std::fprintf(stderr,
                     "bcUpdater: the manifest at %s could not be read (no answer, too large, damaged, or without "
                     "PACKAGE, VERSION and GUID); nothing was changed\n",
                     argv[2]);
        exitCode = 1;
      } else if (updater.GetError()) {
        const std::string& why = updater.GetFailure();
        std::fprintf(stderr, "bcUpdater: the package could not be installed (%s); the folder in use stays as it was\n",
                     why.empty() ? "a file was missing, damaged or refused" : why.c_str());
        exitCode = 1;
      }
    }
  }
  close(lock);
  bcSystem::Log(u"bcUpdater is shutting down");
  return exitCode;
}
