// The program's print options reach a print: label marks (outlines or crop
// marks, "PrintCropmarks" and "CropMarkType") as the user sets them in the
// program's settings, printed from the command line to a PDF file whose
// first page is compared with the print under the defaults; and every
// print option the job takes from the program's print flag words.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/printing.h"
#include "printing/printjob.h"
#include "printing/sheetprint.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern char** environ;
extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

int Run(const std::vector<std::string>& args, const std::string& errors) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, all[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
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

// The program's settings file, where the frame reads the print options.
std::string SettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dir = std::string(config ? config : "") + "/korvaline";
  std::filesystem::create_directories(dir);
  return dir + "/BCPlumerix.cfg";
}

// Prints the sample with the main section's `keys` ("Key=value" lines) and
// renders its first page in grey at 50 dpi.
kvtest::printer::Gray PrintWith(const std::string& dir, const std::string& name, const std::string& keys) {
  kvtest::WriteFile(SettingsFile(), "[BCPlumerix]\n" + keys);
  const std::string document = dir + "/" + name + ".kvd", pdf = dir + "/" + name + ".pdf";
  std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", document);
  const int exit = Run({kBin + "/kvl", "-o:2,1", "-q:" + document + ":Korvaline PDF File"}, dir + "/" + name + ".err");
  std::filesystem::remove(SettingsFile());
  EXPECT_EQ(exit, 0) << name << ": " << kvtest::ReadFile(dir + "/" + name + ".err");
  return kvtest::printer::RenderPdfGray(pdf, 1, 50);
}

// Pixels where b is darker than a by more than a faint edge.
struct Change {
  int darker = 0, lighter = 0;
};
Change Compare(const kvtest::printer::Gray& a, const kvtest::printer::Gray& b) {
  Change c;
  if (a.width != b.width || a.height != b.height) return Change{-1, -1};
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int d = int(static_cast<uint8_t>(a.pixels[i])) - int(static_cast<uint8_t>(b.pixels[i]));
    if (d > 24) ++c.darker;
    if (d < -24) ++c.lighter;
  }
  return c;
}

TEST(PrintFlagsJourney, LabelMarksFromTheProgramsPrintOptionsArePrinted) {
  const std::string dir = kvtest::NewTempDir("printflags");
  const kvtest::printer::Gray plain = PrintWith(dir, "plain", "");
  ASSERT_GT(plain.width, 0);
  // Marks only add ink: outlines on the labels' edges, crop marks outside
  // the labels from their corners outwards; the two are not the same.
  const kvtest::printer::Gray outlines = PrintWith(dir, "outlines", "PrintCropmarks=1\nCropMarkType=0\n");
  const kvtest::printer::Gray crop = PrintWith(dir, "crop", "PrintCropmarks=1\nCropMarkType=1\n");
  const kvtest::printer::Gray off = PrintWith(dir, "off", "PrintCropmarks=0\nCropMarkType=1\n");
  const struct {
    const char* name;
    const kvtest::printer::Gray& page;
    bool marked;
  } cases[] = {{"outlines", outlines, true}, {"crop marks", crop, true}, {"marks off", off, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Change change = Compare(plain, c.page);
    EXPECT_EQ(change.lighter, 0);
    if (c.marked) EXPECT_GT(change.darker, 20);
    else EXPECT_EQ(change.darker, 0);
  }
  const Change between = Compare(outlines, crop);
  EXPECT_GT(between.darker + between.lighter, 20);
}

// The print options as the frame hands them over reach the job a print of
// the sample runs: "PrintBackground" becomes the draw-artwork choice the
// design drawing is given, the label-mark options the marks drawn after
// each sheet, "Print2Prompt" the pause to turn the paper. The drawer here
// notes what each label's drawing is given.
struct Seen {
  std::vector<int32_t> backgrounds, marks, sideFlags;
};
Seen* g_seen = nullptr;
int32_t NoteSettings(PRINTJOBSTR* job, HDC, int32_t, int32_t, int32_t, int32_t) {
  g_seen->backgrounds.push_back(job->settings.printBackgrounds);
  g_seen->marks.push_back(job->settings.labelMarks);
  g_seen->sideFlags.push_back(job->settings.sideFlags);
  return 1;
}

TEST(PrintFlagsJourney, TheProgramsPrintOptionsReachThePrintJob) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  const std::string dir = kvtest::NewTempDir("printjobflags");
  const struct {
    const char* name;
    uint16_t flags;
    uint32_t flags2;
    int32_t background, marks, sideFlags;
  } cases[] = {
      {"background on, no marks", PRN_FLAG_BACKGROUND, 0, 1, PRN_MARKS_NONE, 0},
      {"background off", 0, PRN_FLAG2_CROP_MARKS, 0, PRN_MARKS_NONE, 0},
      {"outlines", PRN_FLAG_LABEL_MARKS, 0, 0, PRN_MARKS_OUTLINES, 0},
      {"crop marks", PRN_FLAG_BACKGROUND | PRN_FLAG_LABEL_MARKS, PRN_FLAG2_CROP_MARKS, 1, PRN_MARKS_CROP, 0},
      {"reversed backs, turn the paper, fronts first", PRN_FLAG_2_REVERSE | PRN_FLAG_2_PROMPT | PRN_FLAG_2_LAST, 0,
       0, PRN_MARKS_NONE, PRN_SIDE_REVERSE_BACK | PRN_SIDE_TURN_PROMPT | PRN_SIDE_ONE_AT_A_TIME},
  };
  uint16_t savedFlags = 0;
  uint32_t savedFlags2 = 0;
  prnProgramPrintFlags(&savedFlags, &savedFlags2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWSTR* view = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
    ASSERT_NE(view, nullptr);
    prnSetProgramPrintFlags(c.flags, c.flags2);
    Seen seen;
    g_seen = &seen;
    const PRNDESIGNDRAWER drawer = prnSetDesignDrawer(NoteSettings);
    PRINTREQSTR r{};
    r.copies = 1;
    r.hideProgressDialog = 1;
    kvos::ToUtf16(dir + "/job.pdf").copy(r.printToFile, 260);
    EXPECT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 1);
    prnSetDesignDrawer(drawer);
    g_seen = nullptr;
    winFreeLoadedDocument(view);
    ASSERT_FALSE(seen.backgrounds.empty());
    for (size_t i = 0; i < seen.backgrounds.size(); ++i) {
      EXPECT_EQ(seen.backgrounds[i], c.background) << i;
      EXPECT_EQ(seen.marks[i], c.marks) << i;
      EXPECT_EQ(seen.sideFlags[i], c.sideFlags) << i;
    }
  }
  prnSetProgramPrintFlags(savedFlags, savedFlags2);
}

}  // namespace
