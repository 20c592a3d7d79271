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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvos/utf.h"
#include "kvtest.h"

extern char** environ;

namespace {

const std::string kKvl = std::string(KV_BIN_DIR) + "/kvl";

struct KvlRun {
  int exit = -1;  // -1: killed after the time limit, or by a signal
  std::string errors;
  std::string output;
};

// Runs the designer with the items, its standard output and error kept.
// The window library's settings (GX_...) of the test's own environment are
// left out; `extra` ("NAME=value") is added or replaces what is there.
KvlRun RunKvl(const std::vector<std::string>& items, const std::string& dir,
              const std::vector<std::string>& extra = {}) {
  std::vector<std::string> all = {kKvl};
  all.insert(all.end(), items.begin(), items.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    bool replaced = var.rfind("GX_", 0) == 0;
    for (const std::string& x : extra) replaced = replaced || var.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
    if (!replaced) env.push_back(var);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string errors = dir + "/kvl.err", output = dir + "/kvl.out";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
  run.output = kvtest::ReadFile(output);
  return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of the folder other than the ones the test made itself.
std::vector<std::string> Written(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "kvl.err" && name != "kvl.out" && name != "project.kvd" && name.find(".xml") == std::string::npos)
      names.push_back(name);
  }
  return names;
}

class ControlFileJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("controlfile");
    project_ = dir_ + "/project.kvd";
    std::filesystem::copy_file(kvtest::SourceDir() + "/tests/fixtures/summer.kvd", project_);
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
      // Texts that only begin with a number are no number (not 5, not 12).
      {"resolution 5e1", preview("<DPI>5e1</DPI>"), "Print\\PreviewBmp\\DPI: \"5e1\" is not a whole decimal number"},
      {"width 12abc", preview("<Width>12abc</Width><Height>20</Height>"),
       "Print\\PreviewBmp\\Width: \"12abc\" is not a whole decimal number"},
      {"draw the stock \"yes\"", preview("<DrawStock>yes</DrawStock>"),
       "Print\\PreviewBmp\\DrawStock: \"yes\" is not a whole decimal number"},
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

// A control file saved as UTF-16 in either byte order, or as UTF-8 with
// its byte-order mark (as editors on other systems save them), is read as
// its author wrote it: the PDF gets the name written in it.
TEST_F(ControlFileJourney, ControlFilesInUtf16OrWithAMarkAreRead) {
  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Korvaline-Control><Filename>" +
                              kvos::ToUtf16(project_) + u"</Filename><Print><ToFile>" + kvos::ToUtf16(dir_) +
                              u"/\u00e6\u00f8\u00e5.pdf</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\r\n";
  const auto utf16 = [&](bool big) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      bytes += big ? hi : lo;
      bytes += big ? lo : hi;
    }
    return bytes;
  };
  std::string utf8 = kvos::ToUtf8(text);
  utf8.replace(utf8.find("UTF-16"), 6, "UTF-8");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16, big-endian", utf16(true)},
      {"UTF-16, little-endian", utf16(false)},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
  };
  const std::string pdf = dir_ + "/\xC3\xA6\xC3\xB8\xC3\xA5.pdf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(pdf);
    const KvlRun run = RunKvl({"-@:" + Control(c.bytes)}, dir_);
    EXPECT_EQ(run.exit, 0) << run.errors;
    EXPECT_EQ(Written(dir_), std::vector<std::string>{"\xC3\xA6\xC3\xB8\xC3\xA5.pdf"});
    EXPECT_EQ(kvtest::ReadFile(pdf).compare(0, 5, "%PDF-"), 0);
  }
}

// A picture export without a file name writes the default picture file
// (export.bmp in the user's documents) and says on standard output where
// it went, as the file printers do; a second such export finds the file
// there and refuses to replace it, saying so, and the file stays as it was.
TEST_F(ControlFileJourney, APictureWithoutANameSaysWhereItWentAndNeverReplacesAFile) {
  const std::string home = dir_ + "/home";
  ASSERT_TRUE(std::filesystem::create_directories(home + "/config"));
  const std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config"};
  const std::string picture = home + "/Documents/export.bmp";
  const std::string control = Control(WithRoot("<HidePrintingDialog/><PreviewBmp><DPI>30</DPI></PreviewBmp>"));
  KvlRun run = RunKvl({"-@:" + control}, dir_, env);
  EXPECT_EQ(run.exit, 0) << run.errors;
  EXPECT_TRUE(Has(run.output, "print: " + project_ + " -> " + picture + "\n")) << run.output;
  const std::string written = kvtest::ReadFile(picture);
  ASSERT_EQ(written.compare(0, 2, "BM"), 0);

  run = RunKvl({"-@:" + control}, dir_, env);
  EXPECT_EQ(run.exit, 2);
  EXPECT_TRUE(Has(run.errors, "the default picture file " + picture + " is there already: it is not replaced"))
      << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(kvtest::ReadFile(picture), written);
}

// Documents and other files named on the command line that cannot be
// opened: each is named on standard error with its cause, the designer's
// own message box is shown as before (answered by default in a run without
// a window), and the run ends with 2 once it has done the rest.
using CommandLineItemJourney = ControlFileJourney;

TEST_F(CommandLineItemJourney, FilesThatCannotBeOpenedAreNamedWithTheirCause) {
  const std::string folder = dir_ + "/folder.kvd", fifo = dir_ + "/pipe.kvd", text = dir_ + "/notes.kvd",
                    damaged = dir_ + "/damaged.kvd", missing = dir_ + "/missing.kvd";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(kvtest::WriteFile(text, "these are notes, not labels\n"));
  ASSERT_TRUE(kvtest::WriteFile(damaged, kvtest::ReadFile(project_).substr(0, 3000)));
  const std::string control = dir_ + "/names-missing.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<Korvaline-Control><Filename>" + missing + "</Filename></Korvaline-Control>"));
  const struct {
    const char* what;
    std::string item, says, box;
  } cases[] = {
      {"a missing document", missing, missing + ": the document cannot be opened: there is no such file", ""},
      {"a folder", folder, folder + ": the document cannot be opened: it is a folder", "box 2096 "},
      {"a FIFO", fifo, fifo + ": the document cannot be opened: it is not a regular file", "box 2096 "},
      {"a text file", text, text + ": the document cannot be opened: Invalid Document", "box 2095 "},
      {"a document cut short", damaged, damaged + ": the document cannot be opened: ", "box "},
      {"a missing playlist", "-x:" + dir_ + "/missing.txt",
       dir_ + "/missing.txt: the playlist cannot be opened: there is no such file", ""},
      {"a control file naming a missing document", "-@:" + control,
       missing + ": the document cannot be opened: there is no such file", ""},
      {"a missing control file", "-@:" + dir_ + "/missing.xml", "The control file " + dir_ + "/missing.xml", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KvlRun run = RunKvl({c.item}, dir_, {"GX_TRACE=1"});
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, "kvl: " + c.says)) << run.errors;
    if (!c.box.empty()) { EXPECT_TRUE(Has(run.errors, c.box)) << run.errors; }
  }
}

// A playlist file given to make a new document from (-x:, -y:) that makes
// none says why and fails the run: when the start-up setting opens no
// document (no new document is made from a playlist then), and when the
// document cannot be made.
TEST_F(CommandLineItemJourney, APlaylistThatMakesNoDocumentSaysWhy) {
  const std::string list = dir_ + "/list.txt";
  ASSERT_TRUE(kvtest::WriteFile(list, "[Playlist]\r\nTitle=Summer\r\n"));
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  std::filesystem::create_directories(settings);
  const struct {
    const char* what;
    std::string item, startup;
    int exit;
    std::string says;
  } cases[] = {
      {"no document at start", "-x:" + list, "[StartupFile]\nType=4\n", 2,
       list + ": the playlist cannot be opened: no new document is made from a playlist while the designer is set to "
              "open no document at start"},
      {"nothing at start, an audio playlist", "-y:" + list, "[StartupFile]\nType=0\n", 2,
       list + ": the playlist cannot be opened: no new document is made from a playlist"},
      {"a playlist stock that is not there", "-x:" + list,
       "[StartupFile]\nType=1\nFileType=255\n[BCPlumerix]\nImportPlaylistDirectTemp=#999999,0\n", 2,
       list + ": the playlist cannot be opened: no new document could be made on the playlist stock #999999,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kvtest::WriteFile(settings + "/BCPlumerix.cfg", c.startup));
    const KvlRun run = RunKvl({c.item}, dir_);
    EXPECT_EQ(run.exit, c.exit) << run.errors;
    EXPECT_TRUE(Has(run.errors, "kvl: " + c.says)) << run.errors;
  }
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
// so a mistyped name is seen in a run without a window, and the run ends
// with 2, as any item that could not be done.
TEST_F(ControlFileJourney, AMissingControlFileIsNamedOnStandardError) {
  const std::string missing = dir_ + "/no-such-control.xml";
  const KvlRun run = RunKvl({"-@:" + missing}, dir_);
  EXPECT_EQ(run.exit, 2) << run.errors;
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

// A playlist file that is there but cannot be loaded (here UTF-8 with its
// mark, which playlists never use) is named with its cause whichever way
// it was given: a print with it prints nothing, a document opened with it
// stays open without it, and each run ends with 2. The same print with a
// playlist file that loads writes its PDF.
TEST_F(ControlFileJourney, APlaylistThatCannotBeLoadedIsNamedWithItsCause) {
  const std::string bad = dir_ + "/bom8.plv";
  ASSERT_TRUE(kvtest::WriteFile(bad, "\xEF\xBB\xBF[PlayListV2]\n[3]\nTitle\n"));
  const std::string good = dir_ + "/good.plv";
  std::string le;  // UTF-16LE, as playlist files are written
  for (char ch : std::string("[PlayListV2]\n[1]\n2\n[3]\nNight Drive\n")) le += {ch, '\0'};
  ASSERT_TRUE(kvtest::WriteFile(good, le));
  const std::string cause = bad + ": the playlist cannot be loaded: the file is in an encoding playlists do not use";
  const std::string control = dir_ + "/playlist.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<Korvaline-Control><Filename>" + project_ + "</Filename><PlaylistFile>" + bad +
                                             "</PlaylistFile><Print><ToFile>" + dir_ +
                                             "/out.pdf</ToFile></Print></Korvaline-Control>"));
  const struct {
    const char* what;
    std::string item, says;
  } cases[] = {
      {"a print with a playlist", "-v:" + project_ + ";" + bad + ":Korvaline PDF File", "print: " + cause},
      {"a control file's playlist", "-@:" + control, "print: " + cause},
      {"a document opened with a playlist", "-z:" + project_ + ";" + bad, "kvl: " + cause},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KvlRun run = RunKvl({c.item}, dir_);
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(Has(run.errors, c.says)) << run.errors;
    std::vector<std::string> written = Written(dir_);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"bom8.plv", "good.plv"}));
  }
  const KvlRun run = RunKvl({"-v:" + project_ + ";" + good + ":Korvaline PDF File"}, dir_);
  EXPECT_EQ(run.exit, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/project.pdf"));
}

}  // namespace
