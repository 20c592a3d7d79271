// Another program driving the designer through the automation control:
// kvcd4ctl runs a script against a designer that is already running on the
// sample (open it, set a print property, print three copies on the PDF
// printer, export a playlist in both exchange forms, close the designer),
// and the desktop's thumbnailer writes the picture of a saved project.
// Every child is bounded by a time limit and killed past it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"

extern char** environ;

namespace {

const std::string kBin = KV_BIN_DIR;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Real(const std::string& p) {
  char full[4096];
  return realpath(p.c_str(), full) ? std::string(full) : p;
}

// Starts a program with its standard error in `errors` and its output in
// `errors`.out; the designer's trace is on.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& errors,
            const std::vector<std::string>& settings = {}) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"GX_TRACE=1"};
  env.insert(env.end(), settings.begin(), settings.end());
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit code, or -1 when the child had to be killed after the limit.
int Finish(pid_t pid, int limitSeconds = 120) {
  if (pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTo(const std::string& program, const std::vector<std::string>& args, const std::string& errors) {
  return Finish(Spawn(program, args, errors));
}

// Waits until the file holds `line` `times` times (60 s at most).
bool WaitFor(const std::string& file, const std::string& line, size_t times = 1) {
  for (int i = 0; i < 3000; ++i) {
    const std::string t = kvtest::ReadFile(file);
    size_t n = 0;
    for (size_t at = t.find(line); at != std::string::npos; at = t.find(line, at + 1)) ++n;
    if (n >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The playlist of the exchange file's example: not temporary, the title
// Mix, one track by A called B; the file's lines as they must stand.
const char kExampleLines[] =
    "[Type]\n\n\n[Title]\nMix\n\n[Artist]\n\n\n[Playtime]\n\n\n[Background]\n\n\n[Tracks]\n1\n\n"
    "[Track:Type,Artist,Title,Playtime]\n\"\",\"A\",\"B\",\"\"\n";

std::string Utf16Le(const std::string& ascii) {
  std::string out("\xFF\xFE", 2);
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

}  // namespace

TEST(AutomationJourney, ScriptDrivesTheRunningDesigner) {
  const std::string dir = Real(kvtest::NewTempDir("journey-automation"));
  // The document shown and a copy printed beside it: a print advances the
  // sample's counter, which changes the document printed, and a designer
  // holding a changed document does not close without asking.
  const std::string doc = dir + "/summer.kvd", copy = dir + "/print.kvd", pdf = dir + "/summer-copies.pdf";
  kvtest::WriteFile(doc, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(copy, kvtest::ReadFile(doc));
  // The designer is registered where the control's search looks.
  ASSERT_EQ(RunTo(kBin + "/kvcd4ctl", {"register", kBin + "/kvl", "--uid", "journey"}, dir + "/register.err"), 0)
      << kvtest::ReadFile(dir + "/register.err");

  // Without a running designer the control says so.
  const std::string probe = dir + "/probe.txt";
  kvtest::WriteFile(probe, "app = new KVCD5Control.App\napp.SetDirectoryHint(\"" + kBin +
                               "\")\nprint app.Installed\nprint app.Running\n");
  ASSERT_EQ(RunTo(kBin + "/kvcd4ctl", {"run", probe}, dir + "/probe.err"), 0) << kvtest::ReadFile(dir + "/probe.err");
  EXPECT_EQ(kvtest::ReadFile(dir + "/probe.err.out"), "1\n0\n");

  // The designer, up for hand-overs far longer than the test needs, told
  // to show nothing at start (no new document waits to be saved).
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  ASSERT_EQ(system(("mkdir -p '" + settings + "'").c_str()), 0);
  kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[StartupFile]\nType=0\n");
  const pid_t designer = Spawn(kBin + "/kvl", {}, dir + "/designer.txt", {"GX_HANDOVER_WAIT_MS=600000"});
  ASSERT_GT(designer, 0);
  ASSERT_TRUE(WaitFor(dir + "/designer.txt", "instance: listening"));
  ASSERT_TRUE(WaitFor(dir + "/designer.txt", "frame: init done"));
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/designer.txt"), "frame: 0 item(s) opened at start"));

  const std::string script = dir + "/drive.txt";
  kvtest::WriteFile(script,
                    "# open the sample, print three copies of it on the PDF printer\n"
                    "app = new KVCD5Control.LegacyApp\n"
                    "app.SetDirectoryHint(\"" + kBin + "\")\n"
                    "print app.Running\n"
                    "app.SetOpenProperty(\"Filename\", \"" + doc + "\")\n"
                    "app.Open()\n"
                    "app.SetPrintProperty(\"Print\\ToFile\", \"" + pdf + "\")\n"
                    "app.nCopies = 3\n"
                    "app.ShowPrintDialog = 0\n"
                    "app.PrintFileToPrinter(\"" + copy + "\", \"Korvaline PDF File\", \"\", \"\")\n"
                    "# the playlist of the exchange file's example, in both forms\n"
                    "list = new KVCD3Control.AudioPlaylist\n"
                    "list.IsTemporary = 0\n"
                    "list.Title = \"Mix\"\n"
                    "list.TrackArtist(1) = \"A\"\n"
                    "list.TrackTitle(1) = \"B\"\n"
                    "list.ExportToFile(\"" + dir + "/mix.txt\")\n"
                    "list.ExportToUnicodeFile(\"" + dir + "/mix-unicode.txt\")\n");
  ASSERT_EQ(RunTo(kBin + "/kvcd4ctl", {"run", script}, dir + "/drive.err"), 0) << kvtest::ReadFile(dir + "/drive.err");
  EXPECT_EQ(kvtest::ReadFile(dir + "/drive.err.out"), "1\n");

  // The designer opened the document and printed the copies, each a page.
  ASSERT_TRUE(WaitFor(dir + "/designer.txt", "frame: open " + doc + " -> window"))
      << kvtest::ReadFile(dir + "/designer.txt");
  for (int i = 0; i < 3000 && kvtest::ReadFile(pdf).find("%%EOF") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(RunTo("pdfinfo", {pdf}, dir + "/info.err"), 0) << kvtest::ReadFile(dir + "/designer.txt");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/info.err.out"), "Pages:           3"))
      << kvtest::ReadFile(dir + "/info.err.out");

  EXPECT_EQ(kvtest::ReadFile(dir + "/mix.txt"), kExampleLines);
  EXPECT_EQ(kvtest::ReadFile(dir + "/mix-unicode.txt"), Utf16Le(kExampleLines));

  // Closing: the designer has nothing unsaved and ends.
  const std::string close = dir + "/close.txt";
  kvtest::WriteFile(close,
                    "app = new KVCD5Control.App\napp.SetDirectoryHint(\"" + kBin +
                        "\")\nprint app.Busy\nprint app.CanExit\napp.Shutdown()\n");
  ASSERT_EQ(RunTo(kBin + "/kvcd4ctl", {"run", close}, dir + "/close.err"), 0) << kvtest::ReadFile(dir + "/close.err");
  EXPECT_EQ(kvtest::ReadFile(dir + "/close.err.out"), "0\n1\n");
  EXPECT_EQ(Finish(designer, 60), 0) << kvtest::ReadFile(dir + "/designer.txt");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/designer.txt"), "frame: closing at the automation's request"));
  ASSERT_EQ(RunTo(kBin + "/kvcd4ctl", {"run", probe}, dir + "/probe2.err"), 0);
  EXPECT_EQ(kvtest::ReadFile(dir + "/probe2.err.out"), "1\n0\n");
}

// The thumbnail of a project the designer saved (a save stores the preview
// of its first designs): the thumbnailer's PNG at 256 pixels looks as
// kvrender draws that preview afresh at 256 pixels. The thumbnailer scales
// the stored 1024-pixel picture down; kvrender draws straight at the size:
// edges and small text differ a little, the picture must not.
TEST(AutomationJourney, ThumbnailerPixelsMatchTheRenderer) {
  const std::string dir = Real(kvtest::NewTempDir("journey-thumbnail"));
  const std::string saved = dir + "/saved.kvd";
  kvtest::WriteFile(dir + "/none.txt", "");
  ASSERT_EQ(RunTo(kBin + "/kvedit", {std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", dir + "/none.txt", saved},
                dir + "/edit.err"),
            0)
      << kvtest::ReadFile(dir + "/edit.err");
  // As a file manager calls it (korvaline.thumbnailer: -s %s %i %o).
  ASSERT_EQ(RunTo(kBin + "/kvthumbnail", {"-s", "256", saved, dir + "/thumb.png"}, dir + "/thumb.err"), 0)
      << kvtest::ReadFile(dir + "/thumb.err");
  ASSERT_EQ(RunTo(kBin + "/kvrender", {"--preview", "256", saved, dir + "/render.png"}, dir + "/render.err"), 0)
      << kvtest::ReadFile(dir + "/render.err");
  int32_t tw = 0, th = 0, rw = 0, rh = 0;
  HDC thumb = LoadPngImage(dir + "/thumb.png", &tw, &th);
  HDC render = LoadPngImage(dir + "/render.png", &rw, &rh);
  ASSERT_TRUE(thumb && render);
  ASSERT_EQ(tw, 256);
  ASSERT_EQ(th, 256);
  ASSERT_EQ(rw, 256);
  ASSERT_EQ(rh, 256);
  int32_t w = 0, h = 0, ts = 0, rs = 0;
  const uint8_t* a = gxGetDCImage(thumb, &w, &h, &ts);
  const uint8_t* b = gxGetDCImage(render, &w, &h, &rs);
  uint64_t sum = 0, far = 0, ink = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x)
      for (int c = 0; c < 3; ++c) {
        const int pa = a[y * ts + 4 * x + c], pb = b[y * rs + 4 * x + c];
        const int d = std::abs(pa - pb);
        sum += static_cast<uint64_t>(d);
        if (d > 96) ++far;
        if (pb < 128) ++ink;
      }
  const double mean = static_cast<double>(sum) / (256.0 * 256.0 * 3.0);
  EXPECT_LT(mean, 4.0);
  EXPECT_LT(far, 256u * 256u * 3u / 100u) << "over 1% of the samples far apart";
  EXPECT_GT(ink, 1000u) << "the preview shows nothing";
  gxDeleteDC(thumb);
  gxDeleteDC(render);

  // A damaged copy (its directory count past the end) and a file that is
  // no project: refused with a message, no picture written.
  std::string bytes = kvtest::ReadFile(saved);
  bytes[16] = '\xFF';
  bytes[17] = '\x7F';
  kvtest::WriteFile(dir + "/damaged.kvd", bytes);
  kvtest::WriteFile(dir + "/text.kvd", "hello");
  for (const char* name : {"damaged.kvd", "text.kvd"}) {
    const std::string out = dir + "/" + name + ".png";
    EXPECT_EQ(RunTo(kBin + "/kvthumbnail", {"-s", "128", dir + "/" + name, out}, dir + "/bad.err"), 1) << name;
    EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/bad.err"), "kvthumbnail: " + dir + "/" + name + ": "))
        << kvtest::ReadFile(dir + "/bad.err");
    EXPECT_NE(access(out.c_str(), F_OK), 0) << name;
  }
}

// A script holding a line that is no statement does nothing at all: the
// line and why are named, the exit is 2, and the lines before it never ran
// (no object was made, nothing was printed).
TEST(AutomationJourney, AScriptWithALineItCannotReadRunsNoneOfItsLines) {
  const std::string dir = kvtest::NewTempDir("automation-refused");
  struct Case {
    const char* bad;
    const char* says;
  } cases[] = {
      {"app.nCopies = 99999999999", "script.txt:3: not a 32-bit number: 99999999999"},
      {"app.Print(1,", "script.txt:3: a value is missing"},
      {"list.TrackTitle(1) = \"open", "script.txt:3: a text is not closed"},
      {"app = old KVCD5Control.App", "script.txt:3: expected: app = new PROGID"},
      {"app.nCopies = 3 4", "script.txt:3: unexpected text: 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    const std::string script = dir + "/script.txt", err = dir + "/run.err";
    ASSERT_TRUE(kvtest::WriteFile(script, std::string("app = new KVCD5Control.App\nprint app.Installed\n") + c.bad +
                                              "\nprint app.Installed\n"));
    EXPECT_EQ(RunTo(kBin + "/kvcd4ctl", {"run", script}, err), 2);
    EXPECT_TRUE(Has(kvtest::ReadFile(err), c.says)) << kvtest::ReadFile(err);
    EXPECT_EQ(kvtest::ReadFile(err + ".out"), "");
  }
}

namespace {

// A new document from a playlist on a fresh install: the designer makes it
// on the shipped stock its settings name by default, from the command line
// and through the automation control. A stock the database lacks fails the
// designer, and the control's script host says so too.
TEST(AutomationJourney, ANewDocumentFromAPlaylistOnAFreshInstall) {
  const std::string dir = Real(kvtest::NewTempDir("journey-playlistdoc"));
  // A fresh install's settings: the start-up kind that makes documents.
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline/BCPlumerix.cfg";
  ASSERT_EQ(system(("mkdir -p '" + std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline'").c_str()), 0);
  kvtest::WriteFile(settings, "[StartupFile]\nType=1\n");
  const std::string mix = dir + "/mix.txt";
  kvtest::WriteFile(mix, kExampleLines);
  // The new document is not kept: No to the save question as the run ends.
  const std::string no = dir + "/no.txt";
  kvtest::WriteFile(no, "box * -> 7\n");  // asked once for the document
  const std::vector<std::string> answers = {"GX_SCRIPT=" + no};
  EXPECT_EQ(Finish(Spawn(kBin + "/kvl", {"-y:" + mix}, dir + "/fresh.txt", answers)), 0)
      << kvtest::ReadFile(dir + "/fresh.txt");
  const std::string fresh = kvtest::ReadFile(dir + "/fresh.txt");
  EXPECT_TRUE(Has(fresh, "windows: document window")) << fresh;

  ASSERT_EQ(RunTo(kBin + "/kvcd4ctl", {"register", kBin + "/kvl", "--uid", "playlistdoc"}, dir + "/register.err"), 0)
      << kvtest::ReadFile(dir + "/register.err");
  const std::string script = dir + "/new.txt";
  kvtest::WriteFile(script, "app = new KVCD4Control.App\napp.SetDirectoryHint(\"" + kBin +
                                "\")\napp.NewAudioPlaylistFile(\"" + mix + "\")\n");
  EXPECT_EQ(Finish(Spawn(kBin + "/kvcd4ctl", {"run", script}, dir + "/new.err", answers)), 0)
      << kvtest::ReadFile(dir + "/new.err");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/new.err"), "windows: document window"))
      << kvtest::ReadFile(dir + "/new.err");

  // The settings name a stock the database does not hold.
  std::string text = kvtest::ReadFile(settings);
  const size_t section = text.find("[BCPlumerix]\n");
  if (section == std::string::npos) text += "\n[BCPlumerix]\nImportPlaylistDirectTemp=#1649,0\n";
  else text.insert(section + 13, "ImportPlaylistDirectTemp=#1649,0\n");
  kvtest::WriteFile(settings, text);
  EXPECT_EQ(Finish(Spawn(kBin + "/kvl", {"-y:" + mix}, dir + "/missing.txt", answers)), 2)
      << kvtest::ReadFile(dir + "/missing.txt");
  EXPECT_EQ(Finish(Spawn(kBin + "/kvcd4ctl", {"run", script}, dir + "/missing.err", answers)), 2);
  const std::string said = kvtest::ReadFile(dir + "/missing.err");
  EXPECT_TRUE(Has(said, "kvcd4ctl: " + script + ":3: the designer ended with exit code 2")) << said;
  EXPECT_TRUE(Has(said, "kvl: " + mix)) << said;
}

}  // namespace
