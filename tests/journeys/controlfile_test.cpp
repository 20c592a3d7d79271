// Control files and print items that a user or a script gets wrong, run
// through the real designer on real files: every run that cannot do what
// it was asked says why on standard error, ends with exit code 2 and
// writes nothing. A control file in another encoding than UTF-8 is read
// as its author wrote it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvtest.h"

extern char** environ;

namespace {

const std::string kKvl = std::string(KV_BIN_DIR) + "/kvl";

struct KvlRun {
  int exit = -1;  // -1: killed after the time limit, or by a signal
  std::string errors;
};

// Runs the designer with the items, its standard error kept. The window
// library's settings (GX_...) of the test's own environment are left out.
KvlRun RunKvl(const std::vector<std::string>& items, const std::string& dir) {
  std::vector<std::string> all = {kKvl};
  all.insert(all.end(), items.begin(), items.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string errors = dir + "/kvl.err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  KvlRun run;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kKvl.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return run;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = kvtest::ReadFile(errors);
  return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of the folder other than the ones the test made itself.
std::vector<std::string> Written(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "kvl.err" && name != "project.kvd" && name.find(".xml") == std::string::npos) names.push_back(name);
  }
  return names;
}

class ControlFileJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("controlfile");
    project_ = dir_ + "/project.kvd";
    std::filesystem::copy_file(kvtest::SourceDir() + "/samples/summer.kvd", project_);
  }
  std::string Control(const std::string& bytes) {
    const std::string path = dir_ + "/control.xml";
    EXPECT_TRUE(kvtest::WriteFile(path, bytes));
    return path;
  }
  std::string WithRoot(const std::string& print) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project_ +
           "</Filename><Print>" + print + "</Print></Korvaline-Control>\n";
  }
  std::string dir_, project_;
};

// Files that are no control file: each is refused by name with the reason,
// and nothing is printed. The first is the README's fragment as a newcomer
// copies it, without the root element.
TEST_F(ControlFileJourney, AFileThatIsNoControlFilePrintsNothingAndSaysWhy) {
  const std::string pdf = dir_ + "/out.pdf";
  const struct {
    const char* what;
    std::string bytes, says;
  } cases[] = {
      {"no root element", "<Print><ToFile>" + pdf + "</ToFile></Print>\n", "it has no Korvaline-Control root element"},
      {"another root element",
       "<Control><Filename>" + project_ + "</Filename><Print><ToFile>" + pdf + "</ToFile></Print></Control>",
       "it has no Korvaline-Control root element"},
      {"not XML", "Filename=" + project_ + "\nToFile=" + pdf + "\n", "it is not well-formed XML"},
      {"cut short", "<Korvaline-Control><Filename>" + project_ + "</Filename><Print><ToFile>" + pdf, "it is not well-formed XML"},
      {"an encoding nobody knows",
       "<?xml version=\"1.0\" encoding=\"x-no-such-set\"?><Korvaline-Control><Filename>" + project_ +
           "</Filename><Print><ToFile>" + pdf + "</ToFile></Print></Korvaline-Control>",
       "it is not well-formed XML in an encoding the program reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string control = Control(c.bytes);
    const KvlRun run = RunKvl({"-@:" + control}, dir_);
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, "print: " + control + ": the control file cannot be read: " + c.says)) << run.errors;
    EXPECT_TRUE(Written(dir_).empty());
  }
}

// Picture exports a control file asks for that cannot be made: a
// resolution outside 1 to 4800, a picture past 7,000 pixels, a selection
// the document does not have, a target the user made read-only. Each
// names its cause and writes nothing; the same export within its limits
// writes the picture.
TEST_F(ControlFileJourney, PictureExportsThatCannotHappenSayWhyAndWriteNothing) {
  const std::string png = dir_ + "/design.png";
  const auto preview = [&](const std::string& inside) {
    return "<PreviewBmp><Type>png</Type>" + inside + "<Filename>" + png + "</Filename></PreviewBmp>";
  };
  const struct {
    const char* what;
    std::string print, says;
  } cases[] = {
      {"resolution above 4800", preview("<DPI>5000</DPI>"), "Print\\PreviewBmp\\DPI: \"5000\" is not a number from 1 to 4800"},
      {"resolution 0", preview("<DPI>0</DPI>"), "Print\\PreviewBmp\\DPI: \"0\" is not a number from 1 to 4800"},
      {"resolution as words", preview("<DPI>high</DPI>"), "Print\\PreviewBmp\\DPI: \"high\""},
      {"width without height", preview("<Width>300</Width>"), "Print\\PreviewBmp\\Width is given without"},
      // The sample's 118 mm disc at 4000 dpi: over 18,000 pixels a side.
      {"past 7,000 pixels", preview("<DPI>4000</DPI>"), "Width must be between 10 and 7000"},
      {"no such layout", "<Select><Stock>7</Stock></Select>" + preview(""), "the document has no such layout"},
      {"no such block", "<Select><Stock>0</Stock><Block>9</Block></Select>" + preview(""), "no such block"},
      {"no such design", "<Select><Stock>0</Stock><Block>0</Block><Design>9</Design></Select>" + preview(""),
       "no such design"},
      {"a negative layout", "<Select><Stock>-1</Stock></Select>" + preview(""), "no such layout"},
      {"a type the export cannot write",
       "<PreviewBmp><Type>gif</Type><Filename>" + png + "</Filename></PreviewBmp>",
       "Print\\PreviewBmp\\Type: \"gif\" is not JPG, PNG or BMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KvlRun run = RunKvl({"-@:" + Control(WithRoot(c.print))}, dir_);
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, "print: ") && Has(run.errors, c.says)) << run.errors;
    EXPECT_TRUE(Written(dir_).empty());
  }

  // A read-only image stays as it was, whoever runs the export.
  const std::string kept = "an image the user keeps";
  ASSERT_TRUE(kvtest::WriteFile(png, kept));
  ASSERT_EQ(chmod(png.c_str(), 0444), 0);
  KvlRun run = RunKvl({"-@:" + Control(WithRoot(preview("<DPI>50</DPI>")))}, dir_);
  EXPECT_EQ(run.exit, 2);
  EXPECT_TRUE(Has(run.errors, "the picture " + png + " is not written: Cannot save image: the file is read-only"))
      << run.errors;
  EXPECT_EQ(kvtest::ReadFile(png), kept);
  struct stat st {};
  ASSERT_EQ(stat(png.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // Writable again, the same export writes a PNG.
  ASSERT_EQ(chmod(png.c_str(), 0644), 0);
  run = RunKvl({"-@:" + Control(WithRoot(preview("<DPI>50</DPI>")))}, dir_);
  EXPECT_EQ(run.exit, 0) << run.errors;
  EXPECT_EQ(kvtest::ReadFile(png).compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
}

// A control file declared ISO-8859-1 names its output in that encoding:
// the PDF gets the name its author wrote ("æøå.pdf"), not replacement
// characters.
TEST_F(ControlFileJourney, AControlFileInLatin1NamesItsOutputAsWritten) {
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Korvaline-Control><Filename>" +
                             project_ + "</Filename><Print><ToFile>" + dir_ +
                             "/\xE6\xF8\xE5.pdf</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n";
  const KvlRun run = RunKvl({"-@:" + Control(latin1)}, dir_);
  EXPECT_EQ(run.exit, 0) << run.errors;
  EXPECT_EQ(Written(dir_), std::vector<std::string>{"\xC3\xA6\xC3\xB8\xC3\xA5.pdf"});
  EXPECT_EQ(kvtest::ReadFile(dir_ + "/\xC3\xA6\xC3\xB8\xC3\xA5.pdf").compare(0, 5, "%PDF-"), 0);
}

// A control file whose bytes are not in the encoding it declares (a
// Latin-1 editor under the UTF-8 declaration of the README's example, or
// no declaration at all) cannot say which file it means: it is refused
// with exit 2 and its reason, and no file is written under a name of
// replacement characters.
TEST_F(ControlFileJourney, AControlFileWhoseBytesAreNotItsEncodingIsRefused) {
  for (const std::string declaration : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", ""}) {
    SCOPED_TRACE(declaration.empty() ? "no declaration" : "declared UTF-8");
    const std::string text = declaration + "<Korvaline-Control><Filename>" + project_ +
                             "</Filename><Print><ToFile>" + dir_ +
                             "/\xE6\xF8\xE5.pdf</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n";
    const KvlRun run = RunKvl({"-@:" + Control(text)}, dir_);
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, "it is not well-formed XML in an encoding the program reads")) << run.errors;
    EXPECT_TRUE(Written(dir_).empty());
  }
}

// A control file that is not there at all is passed over as the rules
// say (the designer starts), but not in silence: standard error names it,
// so a mistyped name is seen in a run without a window.
TEST_F(ControlFileJourney, AMissingControlFileIsNamedOnStandardError) {
  const std::string missing = dir_ + "/no-such-control.xml";
  const KvlRun run = RunKvl({"-@:" + missing}, dir_);
  EXPECT_EQ(run.exit, 0) << run.errors;
  EXPECT_TRUE(Has(run.errors, "The control file " + missing + " could not be read")) << run.errors;
  EXPECT_TRUE(Written(dir_).empty());
}

// A run of several print items of which one cannot print ends with exit
// 2 although the others printed: a script learns that not all it asked for
// happened, and standard error says which item failed.
TEST_F(ControlFileJourney, ARunWithAFailedItemEndsWith2) {
  const std::string missing = dir_ + "/missing.kvd";
  const KvlRun run = RunKvl({"-p:" + missing, "-q:" + project_ + ":Korvaline PDF File"}, dir_);
  EXPECT_EQ(run.exit, 2);
  EXPECT_TRUE(Has(run.errors, "print: " + missing + ": the file is missing or cannot be read")) << run.errors;
  EXPECT_EQ(Written(dir_), std::vector<std::string>{"project.pdf"});
}

// A file a control file names by more than 260 characters would be cut to
// its first 260, and those may name another document: one is there under
// exactly that name, and is not printed in place of the one asked for. The
// merge source's name is held the same way.
TEST_F(ControlFileJourney, NamesLongerThanAFileNameMayBeAreRefused) {
  std::string folder = dir_ + "/" + std::string(200, 'd');
  std::filesystem::create_directories(folder);
  const std::string cut = folder + "/" + std::string(260 - folder.size() - 5, 'g') + ".kvd";
  ASSERT_EQ(cut.size(), 260u);
  std::filesystem::copy_file(project_, cut);
  const std::string pdf = dir_ + "/out.pdf";
  const struct {
    const char* what;
    std::string document, merge, says;
  } cases[] = {
      {"the document", cut + ".other.kvd", "", "Filename: the name is 270 characters long, more than 260"},
      {"the merge source", project_, cut + ".csv", "Print\\Merge\\File: the name is 264 characters long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string merge =
        c.merge.empty() ? "" : "<Merge><File>" + c.merge + "</File><FileHasFieldNames>YES</FileHasFieldNames></Merge>";
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + c.document +
                             "</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/>" + merge +
                             "</Print></Korvaline-Control>\n";
    const KvlRun run = RunKvl({"-@:" + Control(text)}, dir_);
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, c.says)) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

// Command-line print items that cannot be taken as given: an item longer
// than a name may be (cut, the printer became "K"), options that are not
// numbers, and a print-manager item naming no printer. Each says why with
// exit code 2, and no file is written.
TEST_F(ControlFileJourney, PrintItemsThatCannotBeTakenAsGivenSayWhy) {
  // A project whose full name leaves the printer name past 260 characters.
  const std::string longName = dir_ + "/" + std::string(220, 'p') + ".kvd";
  std::filesystem::copy_file(project_, longName);
  const std::string onPdf = ":Korvaline PDF File";
  const struct {
    const char* what;
    std::vector<std::string> items;
    std::string says;
  } cases[] = {
      {"an item past 260 characters", {"-q:" + longName + onPdf}, "Cannot open file: the item is"},
      {"options past 260 characters", {"-o:2," + std::string(300, '1'), "-q:" + project_ + onPdf},
       "Cannot open file: the item is"},
      {"copies that are words", {"-o:1,abc", "-q:" + project_ + onPdf}, "-o:1,abc: the print options are not"},
      {"flags left out", {"-o:,3", "-q:" + project_ + onPdf}, "-o:,3: the print options are not"},
      {"a fourth number", {"-o:2,1,1,1", "-q:" + project_ + onPdf}, "-o:2,1,1,1: the print options are not"},
      {"a print manager without a printer", {"-kvprnsvr:"}, "-kvprnsvr: names no printer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KvlRun run = RunKvl(c.items, dir_);
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, "print: ") && Has(run.errors, c.says)) << run.errors;
    EXPECT_FALSE(Has(run.errors, "cannot be opened")) << run.errors;
    for (const std::string& name : Written(dir_))
      EXPECT_TRUE(name == std::filesystem::path(longName).filename().string()) << name << " was written";
  }
  // Options that are numbers print as before: two copies, two pages.
  const KvlRun run = RunKvl({"-o: 2 , 2", "-q:" + project_ + onPdf}, dir_);
  EXPECT_EQ(run.exit, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/project.pdf"));
}

}  // namespace
