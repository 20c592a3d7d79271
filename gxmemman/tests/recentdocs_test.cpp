// The desktop's recent-documents list as other programs read it: GLib's
// bookmark reader and python3's XML parser are asked what the list holds.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gxmemman/path.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Returns what the command printed and puts the raw wait status of pclose in *status, which is 0
// only after a normal exit with code 0. If popen fails, *status is not touched, so a caller that
// starts it at -1 cannot mistake that for success.
std::string RunShell(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// Wraps s in single quotes so that the shell passes it on unchanged. A quote inside closes the
// quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What GLib reads in the list for the file.
std::string Probe(const std::string& list, const std::string& file, int* status) {
  // Error output is merged into the result, so a failed assertion that prints the result also
  // shows why the probe failed.
  return RunShell(std::string(XBEL_PROBE) + " " + Quote(list) + " " + Quote(file) + " 2>&1", status);
}

std::string ThisProgramName() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminating zero and returns -1 on failure, so the string is built from the
  // returned length. On failure the name is empty: rfind gives npos, and npos + 1 wraps to 0,
  // which is a valid start for substr.
  std::string exe(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return exe.substr(exe.rfind('/') + 1);
}

// Gives each test its own data folder, in which no list exists until the test writes one or adds a
// document. The documents live in a second folder, so what FolderEntries sees is the list and
// anything that adding left beside it.
class RecentDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = kvtest::NewTempDir("data");
    // Set again before each test, so the relative value that one test leaves in the environment
    // does not reach the next.
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    list_ = data_ + "/recently-used.xbel";
    docs_ = kvtest::NewTempDir("docs");
  }
  std::string Doc(const std::string& name) {
    const std::string p = docs_ + "/" + name;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(kvtest::WriteFile(p, "label"));
    return p;
  }
  // The converted string is a temporary that lives until the call returns. The tests judge the
  // outcome by the list on disk and by standard error.
  static void Add(const std::string& path) { gxAddToDocList(kvos::ToUtf16(path).c_str()); }
  // readdir gives no fixed order, so callers compare at most one name or just the number of
  // entries.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(data_.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  std::string data_, list_, docs_;
};

// Another program's list, as GLib writes it, with a bookmark of its own and
// a record of its own on the file we then add.
std::string ForeignList(const std::string& ourFile) {
  // ourFile goes into the href as it is, so it must be a path that needs neither percent-encoding
  // nor XML escaping. The doubled blanks and the &amp; in the title are there because reading and
  // rewriting the XML could easily change them.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xbel version=\"1.0\"\n"
         "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
         "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
         ">\n"
         "  <bookmark href=\"file:///srv/notes%20and%20more.txt\" added=\"2024-01-02T03:04:05.000000Z\" "
         "modified=\"2024-01-02T03:04:05.000000Z\" visited=\"2024-01-02T03:04:05.000000Z\">\n"
         "    <title>Notes  &amp;  more</title>\n"
         "    <info>\n"
         "      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"text/plain\"/>\n"
         "        <bookmark:applications>\n"
         "          <bookmark:application name=\"Editor\" exec=\"&apos;editor %u&apos;\" "
         "modified=\"2024-01-02T03:04:05.000000Z\" count=\"3\"/>\n"
         "        </bookmark:applications>\n"
         "      </metadata>\n"
         "    </info>\n"
         "  </bookmark>\n"
         "  <bookmark href=\"file://" +
         ourFile +
         "\" added=\"2023-05-06T07:08:09.000000Z\" "
         "modified=\"2023-05-06T07:08:09.000000Z\" visited=\"2023-05-06T07:08:09.000000Z\">\n"
         "    <info>\n"
         "      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"application/octet-stream\"/>\n"
         "        <bookmark:applications>\n"
         "          <bookmark:application name=\"Files\" exec=\"&apos;files %u&apos;\" "
         "modified=\"2023-05-06T07:08:09.000000Z\" count=\"1\"/>\n"
         "        </bookmark:applications>\n"
         "      </metadata>\n"
         "    </info>\n"
         "  </bookmark>\n"
         "</xbel>\n";
}

TEST_F(RecentDocs, AFileIsWrittenAsTheDesktopReadsIt) {
  // A name that needs percent-encoding: blanks, '#', '%', '&' and UTF-8.
  const std::string doc = Doc("Disc #1 & 50% \xc3\xa9t\xc3\xa9.kvd");
  Add(doc);
  int status = -1;
  const std::string glib = Probe(list_, doc, &status);
  ASSERT_EQ(status, 0) << glib;
  EXPECT_NE(glib.find("count 1\n"), std::string::npos) << glib;
  EXPECT_NE(glib.find("mime application/x-korvaline-project\n"), std::string::npos) << glib;
  // The bar after the name ends the match there, so a longer program name that merely begins with
  // ours does not pass.
  EXPECT_NE(glib.find("app " + ThisProgramName() + "|"), std::string::npos) << glib;
  EXPECT_NE(glib.find("|1\n"), std::string::npos) << "used once: " << glib;

  // python3's parser: the href as an escaped URI, the three times, the
  // application's exec.
  const std::string script =
      "import sys, xml.etree.ElementTree as E, urllib.parse as U\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "B = '{http://www.freedesktop.org/standards/desktop-bookmarks}'\n"
      "for b in r.findall('bookmark'):\n"
      "  h = b.get('href')\n"
      "  print(h.startswith('file:///'), ' ' not in h and '#' not in h and '%25' in h,"
      " U.unquote(h[7:]) == sys.argv[2], all(b.get(k) for k in ('added','modified','visited')))\n"
      "  for a in b.iter(B + 'application'): print(a.get('exec'))\n";
  const std::string py =
      RunShell("python3 -c " + Quote(script) + " " + Quote(list_) + " " + Quote(doc) + " 2>&1", &status);
  ASSERT_EQ(status, 0) << py;
  const std::string exe = [] {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
  }();
  // The script prints one line for each bookmark and one for each application in it, so this exact
  // match also proves that there is one of each. The single quotes around the command are part of
  // the exec value.
  EXPECT_EQ(py, "True True True True\n'" + exe + " %u'\n");

  // No temporary file is left beside the list.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"recently-used.xbel"});
}

// The list already has a bookmark for the document, made by another program. The first Add must
// put our record into that bookmark and the second must raise its use count to 2, while the
// earlier added time and the Files record stay.
TEST_F(RecentDocs, OurEntryIsReplacedAndOtherProgramsEntriesStay) {
  const std::string doc = Doc("cover.kvt");
  const std::string before = ForeignList(doc);
  ASSERT_TRUE(kvtest::WriteFile(list_, before));
  Add(doc);
  Add(doc);
  const std::string after = kvtest::ReadFile(list_);
  // The other program's bookmark is kept as it was written.
  const size_t first = before.find("  <bookmark"), second = before.find("  <bookmark", first + 1);
  EXPECT_NE(after.find(before.substr(first, second - first)), std::string::npos) << after;

  int status = -1;
  const std::string glib = Probe(list_, doc, &status);
  ASSERT_EQ(status, 0) << glib;
  EXPECT_NE(glib.find("count 2\n"), std::string::npos) << "one bookmark for the file: " << glib;
  // The type follows the .kvt extension and replaces the application/octet-stream that the other
  // program had recorded; a .kvd document gets the project type instead.
  EXPECT_NE(glib.find("mime application/x-korvaline-template\n"), std::string::npos) << glib;
  // 2023-05-06T07:08:09Z: the file was first added then.
  EXPECT_NE(glib.find("added 1683356889\n"), std::string::npos) << glib;
  EXPECT_NE(glib.find("app Files|"), std::string::npos) << "the other program's use of the file: " << glib;
  EXPECT_NE(glib.find("app " + ThisProgramName() + "|"), std::string::npos) << glib;
  EXPECT_NE(glib.find("|2\n"), std::string::npos) << "our second use: " << glib;
  int notes = -1;
  // Only the exit status matters here: the probe ends with a nonzero one when the list has no
  // bookmark for the path. The path is given with plain blanks although the href holds %20.
  Probe(list_, "/srv/notes and more.txt", &notes);
  EXPECT_EQ(notes, 0) << "the other bookmark is still read";
}

// A list that cannot be read as a bookmark list is left as it is, with
// the reason on standard error.
TEST_F(RecentDocs, ADamagedListIsLeftAlone) {
  const std::string doc = Doc("a.kvd");
  const std::string good = ForeignList("/x/y.kvd");
  // Each case breaks a different rule of the format. The empty file matters because it is not
  // treated like a missing one: a missing list is created, an empty one is refused and stays
  // empty.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"another root", "<?xml version=\"1.0\"?>\n<bookmarks>\n</bookmarks>\n"},
      {"tags that do not nest", "<xbel version=\"1.0\"><bookmark href=\"file:///a\"><info></bookmark></info></xbel>"},
      {"an empty file", ""},
      {"two roots", "<xbel></xbel><xbel></xbel>"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(kvtest::WriteFile(list_, c.bytes));
    // googletest allows one capture of standard error at a time, so every pass ends its own
    // capture before the next one starts.
    testing::internal::CaptureStderr();
    Add(doc);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(kvtest::ReadFile(list_), c.bytes) << c.what;
    EXPECT_NE(err.find("is not a bookmark list"), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(FolderEntries().size(), 1u) << c.what << ": no temporary file stays";
  }

  // A link in the list's place is not followed, nor replaced.
  ASSERT_EQ(unlink(list_.c_str()), 0);
  // The target holds a well-formed list, so the refusal can only come from the link and not from
  // the contents behind it.
  const std::string elsewhere = docs_ + "/elsewhere.xbel";
  ASSERT_TRUE(kvtest::WriteFile(elsewhere, good));
  ASSERT_EQ(symlink(elsewhere.c_str(), list_.c_str()), 0);
  testing::internal::CaptureStderr();
  Add(doc);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("left as it is"), std::string::npos);
  struct stat st{};
  // lstat looks at the link itself; stat would follow it and report the regular file.
  ASSERT_EQ(lstat(list_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(kvtest::ReadFile(elsewhere), good);
}

TEST_F(RecentDocs, WhatIsNotAFileIsNotAdded) {
  // One path does not exist and the other is a folder; both must be refused before a list is
  // created.
  for (const std::string& p : {docs_ + "/missing.kvd", docs_}) {
    testing::internal::CaptureStderr();
    Add(p);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a file"), std::string::npos) << p;
  }
  EXPECT_TRUE(FolderEntries().empty()) << "no list is made";
}

TEST_F(RecentDocs, TheListIsFoundWhereTheDesktopKeepsIt) {
  // A relative XDG_DATA_HOME is not a data folder: ~/.local/share is.
  const std::string home = kvtest::NewTempDir("home");
  const char* saved = std::getenv("HOME");
  // Copied before setenv, which may make the pointer from getenv invalid.
  const std::string savedHome = saved ? saved : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", "relative/share", 1);
  const std::string doc = Doc("b.kvd");
  Add(doc);
  int status = -1;
  // Nothing in this test creates .local/share under the new home, so a status of 0 also shows that
  // the missing folders were made.
  Probe(home + "/.local/share/recently-used.xbel", doc, &status);
  EXPECT_EQ(status, 0);
  setenv("HOME", savedHome.c_str(), 1);
}

// The list keeps its newest entries: the oldest go when it is full.
TEST_F(RecentDocs, AFullListLosesItsOldestEntries) {
  std::string list =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n";
  // The list starts exactly full. All entries carry the same times, so only their place tells
  // which is oldest, and /old/0 stands first.
  for (int i = 0; i < 1000; ++i)
    list += "  <bookmark href=\"file:///old/" + std::to_string(i) +
            "\" added=\"2020-01-01T00:00:00Z\" modified=\"2020-01-01T00:00:00Z\" visited=\"2020-01-01T00:00:00Z\"/>\n";
  list += "</xbel>\n";
  ASSERT_TRUE(kvtest::WriteFile(list_, list));
  const std::string doc = Doc("c.kvd");
  Add(doc);
  int status = -1;
  const std::string glib = Probe(list_, doc, &status);
  ASSERT_EQ(status, 0) << glib.substr(0, 200);
  // 1000 entries plus the new one minus the one dropped gives 1000 again.
  EXPECT_NE(glib.find("count 1000\n"), std::string::npos) << glib.substr(0, 200);
  // Asking for both sides of the cut shows that exactly one entry was dropped from the front.
  Probe(list_, "/old/0", &status);
  EXPECT_NE(status, 0) << "the oldest went";
  Probe(list_, "/old/1", &status);
  EXPECT_EQ(status, 0) << "the next stayed";
}

}  // namespace
