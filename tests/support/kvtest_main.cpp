// Test main: every test process runs with its user folders in a private
// temporary folder so that no test reads or writes the real user's files,
// and sees only the fonts of the packages the machine is set up with.
#include "kvtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kvtest {
namespace {
std::string g_root;
int g_counter = 0;
}  // namespace

const std::string& TempRoot() { return g_root; }

std::string NewTempDir(const std::string& hint) {
  fs::path p = fs::path(g_root) / "work" / (hint + std::to_string(++g_counter));
  fs::create_directories(p);
  return p.string();
}

std::string SourceDir() {
#ifdef KV_SOURCE_DIR
  return KV_SOURCE_DIR;
#else
  return ".";
#endif
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int RunWithoutReadRight(const std::string& dir, const std::string& file, int (*body)()) {
  if (::chmod(file.c_str(), 0) != 0 || ::chmod(dir.c_str(), 0777) != 0) return -1;
  for (size_t at = dir.rfind('/'); at != std::string::npos && at > 0; at = dir.rfind('/', at - 1)) {
    const std::string d = dir.substr(0, at);
    struct stat st;
    if (::stat(d.c_str(), &st) == 0 && st.st_uid == geteuid() && !(st.st_mode & S_IXOTH))
      ::chmod(d.c_str(), (st.st_mode & 07777) | S_IXOTH);
  }
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(kNoDrop);
    _exit(body());
  }
  int status = 0;
  const bool ran = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
  ::chmod(file.c_str(), 0600);
  return ran ? WEXITSTATUS(status) : -1;
}


std::string ExtraFontConfig() { return g_root + "/fontconfig/extra.conf"; }

namespace {

// The faces of the packages the machine is set up with (fonts-dejavu-core
// and fonts-liberation), file by file: the font folders may hold more (a
// DejaVu folder with the extra package's faces), and no expectation may
// depend on them.
const char* const kPackagedFonts[] = {
    "dejavu/DejaVuSans.ttf",
    "dejavu/DejaVuSans-Bold.ttf",
    "dejavu/DejaVuSansMono.ttf",
    "dejavu/DejaVuSansMono-Bold.ttf",
    "dejavu/DejaVuSerif.ttf",
    "dejavu/DejaVuSerif-Bold.ttf",
    "liberation/LiberationMono-Bold.ttf",
    "liberation/LiberationMono-BoldItalic.ttf",
    "liberation/LiberationMono-Italic.ttf",
    "liberation/LiberationMono-Regular.ttf",
    "liberation/LiberationSans-Bold.ttf",
    "liberation/LiberationSans-BoldItalic.ttf",
    "liberation/LiberationSans-Italic.ttf",
    "liberation/LiberationSans-Regular.ttf",
    "liberation/LiberationSansNarrow-Bold.ttf",
    "liberation/LiberationSansNarrow-BoldItalic.ttf",
    "liberation/LiberationSansNarrow-Italic.ttf",
    "liberation/LiberationSansNarrow-Regular.ttf",
    "liberation/LiberationSerif-Bold.ttf",
    "liberation/LiberationSerif-BoldItalic.ttf",
    "liberation/LiberationSerif-Italic.ttf",
    "liberation/LiberationSerif-Regular.ttf",
};

// Points fontconfig at a configuration of its own: a folder of links to the
// packaged faces only, a private cache, and an optional file a test may
// write before its first font use (ExtraFontConfig) for faces and rules of
// its own. The machine's and the user's configurations are not read.
void PinFonts(const fs::path& root) {
  const fs::path dir = root / "fontconfig";
  const fs::path faces = dir / "faces";
  fs::create_directories(faces);
  for (const char* f : kPackagedFonts) {
    const fs::path target = fs::path("/usr/share/fonts/truetype") / f;
    std::error_code ec;
    fs::create_symlink(target, faces / target.filename(), ec);
  }
  std::ofstream conf(dir / "fonts.conf");
  conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
       << "  <dir>" << faces.string() << "</dir>\n"
       << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
       << "  <include ignore_missing=\"yes\">" << (dir / "extra.conf").string() << "</include>\n"
       << "</fontconfig>\n";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  unsetenv("FONTCONFIG_PATH");
}

}  // namespace

}  // namespace kvtest

int main(int argc, char** argv) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/kvtest.XXXXXX";
  std::string buf = templ;
  if (!mkdtemp(buf.data())) {
    perror("mkdtemp");
    return 2;
  }
  kvtest::g_root = buf;
  const fs::path root(buf);
  const struct {
    const char* var;
    const char* sub;
  } dirs[] = {{"HOME", "home"},          {"XDG_CONFIG_HOME", "config"},
              {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
              {"XDG_RUNTIME_DIR", "run"}, {"XDG_STATE_HOME", "state"},
              {"TMPDIR", "tmp"}};
  for (const auto& d : dirs) {
    fs::path p = root / d.sub;
    fs::create_directories(p);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    setenv(d.var, p.c_str(), 1);
  }
  setenv("XDG_DATA_DIRS", (root / "sysdata").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (root / "sysconfig").c_str(), 1);
  kvtest::PinFonts(root);
  // No printer of the machine: CUPS is asked at a socket nobody listens on,
  // so the printers are the file printers and those a test starts itself
  // (KV_IPP_PRINTERS; the test service sets KV_TEST_IPP_URI).
  setenv("CUPS_SERVER", (root / "run" / "no-cups.sock").c_str(), 1);
  unsetenv("KV_IPP_PRINTERS");
  // No session bus of the machine either (the print manager lives there):
  // a test that needs one starts its own (session_bus.h).
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Nor its system bus (logind's stay-awake locks): a socket nobody listens
  // on, unless a test starts a stand-in of its own.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (root / "run" / "no-system-bus").string()).c_str(), 1);
  // The programs a test runs take their 8-bit character set from the
  // locale: one fixed locale, present on every supported system, whatever
  // the machine's.
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("GX_TRACE");
  unsetenv("GX_SCRIPT");

  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  if (!std::getenv("KV_KEEP_TEST_DIR")) fs::remove_all(root, ec);
  return rc;
}
