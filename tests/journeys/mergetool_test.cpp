// Journey: a user checks merge sources outside the designer with kvmerge.
// A spreadsheet's CSV export (CR LF line ends, quoted fields holding commas,
// doubled quotes and a line break) and a TAB-separated UTF-16 export are
// printed whole and by range; a dBASE table with memos and deleted records,
// written by another program (python3-dbf), is printed by a record list,
// also when attached as delimited text; bad requests are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"
#include "toolrun.h"

namespace {

ToolRun Kvmerge(const std::string& args) { return RunTool("kvmerge", args); }

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    parts.push_back(line.substr(start, tab - start));
  parts.push_back(line.substr(start));
  return parts;
}

TEST(MergeToolJourney, DelimitedExportsAreReadAsTheUserWroteThem) {
  const std::string dir = kvtest::NewTempDir("kvmerge");
  const std::string csv = dir + "/export.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv,
                                "Name,Address,Note\r\n"
                                "\"Smith, Ann\",\"1 Main St\r\nOslo\",\"said \"\"hi\"\"\"\r\n"
                                "Bo,Bergen\r\n"
                                "  Cy  ,\" padded \",x\r\n"));
  // The first line names the fields and is no record, unless -N says the
  // file has no such line; records are counted from 1 either way.
  const std::string smith = "Smith, Ann\t1 Main St\\r\\nOslo\tsaid \"hi\"";
  const struct {
    std::string args;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {"driver 3, 3 fields, 3 records, 3 selected", "fields\tName\tAddress\tNote", "1\t" + smith,
            "2\tBo\tBergen\t", "3\tCy\t padded \tx"}},
      {"-N ", {"driver 3, 3 fields, 4 records, 4 selected", "fields\t\t\t", "1\tName\tAddress\tNote",
               "2\t" + smith, "3\tBo\tBergen\t", "4\tCy\t padded \tx"}},
      {"-r 1-2 ", {"driver 3, 3 fields, 3 records, 2 selected", "fields\tName\tAddress\tNote", "1\t" + smith,
                   "2\tBo\tBergen\t"}},
      {"-r 3-3 ", {"driver 3, 3 fields, 3 records, 1 selected", "fields\tName\tAddress\tNote",
                   "3\tCy\t padded \tx"}},
      {"-l 3,1 ", {"driver 3, 3 fields, 3 records, 2 selected", "fields\tName\tAddress\tNote", "1\t" + smith,
                   "3\tCy\t padded \tx"}},
      {"-x 1 ", {"driver 3, 3 fields, 3 records, 2 selected", "fields\tName\tAddress\tNote", "2\tBo\tBergen\t",
                 "3\tCy\t padded \tx"}},
      {"-N -x 1 ", {"driver 3, 3 fields, 4 records, 3 selected", "fields\t\t\t", "2\t" + smith,
                    "3\tBo\tBergen\t", "4\tCy\t padded \tx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = Kvmerge(c.args + csv);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, c.lines);
  }
  // UTF-16 with its mark, TAB-separated; attached as dBASE it opens as
  // delimited text with the list separator, so the TABs stay in the value.
  const std::string tab = dir + "/export.txt";
  const std::u16string text = u"\uFEFFNo\tTitle\r\n1\t\u00c9t\u00e9\r\n";
  ASSERT_TRUE(kvtest::WriteFile(tab, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)));
  ToolRun tabs = Kvmerge("-d 4 " + tab);
  ASSERT_EQ(tabs.status, 0);
  ASSERT_EQ(tabs.lines.size(), 3u);
  EXPECT_EQ(tabs.lines[1], "fields\tNo\tTitle");
  EXPECT_EQ(tabs.lines[2], "1\t1\t\xC3\x89t\xC3\xA9");
  ToolRun asDbf = Kvmerge("-d 5 " + tab);
  ASSERT_EQ(asDbf.status, 0);
  ASSERT_EQ(asDbf.lines.size(), 3u);
  EXPECT_EQ(asDbf.lines[0], "driver 3, 1 fields, 1 records, 1 selected");
  EXPECT_EQ(asDbf.lines[2], "1\t1\\t\xC3\x89t\xC3\xA9");
}

// A text file without a mark is read in the locale's character set, one
// with a UTF-8 mark as UTF-8 under any locale (the locales name sets only;
// the system need not have them).
TEST(MergeToolJourney, TextIsReadByTheLocaleOrItsMark) {
  const std::string dir = kvtest::NewTempDir("kvmergeutf8");
  const std::string plain = dir + "/plain.csv", marked = dir + "/marked.csv";
  const std::string text = "Name,City\r\nJ\xC3\xB6rg,K\xC3\xB8""benhavn \xE2\x82\xAC\r\n";
  ASSERT_TRUE(kvtest::WriteFile(plain, text));
  ASSERT_TRUE(kvtest::WriteFile(marked, "\xEF\xBB\xBF" + text));
  const std::string before = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
  struct Case {
    const char* locale;
    std::string file, record;
  } cases[] = {
      {"C.UTF-8", plain, "1\tJ\xC3\xB6rg\tK\xC3\xB8""benhavn \xE2\x82\xAC"},
      {"C.UTF-8", marked, "1\tJ\xC3\xB6rg\tK\xC3\xB8""benhavn \xE2\x82\xAC"},
      {"xx_YY.ISO-8859-1", marked, "1\tJ\xC3\xB6rg\tK\xC3\xB8""benhavn \xE2\x82\xAC"},
      // Each byte a character of Latin-1.
      {"xx_YY.ISO-8859-1", plain, "1\tJ\xC3\x83\xC2\xB6rg\tK\xC3\x83\xC2\xB8""benhavn \xC3\xA2\xC2\x82\xC2\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.file);
    setenv("LC_ALL", c.locale, 1);
    ToolRun r = Kvmerge(c.file);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[1], "fields\tName\tCity");
    EXPECT_EQ(r.lines[2], c.record);
  }
  setenv("LC_ALL", before.c_str(), 1);
}

TEST(MergeToolJourney, DbaseTableFromAnotherProgram) {
  const std::string dir = kvtest::NewTempDir("kvmergedbf");
  const std::string make = "/usr/bin/python3 " + std::string(KV_SOURCE_DIR) + "/kvl/data/tests/dbfwrite.py " + dir +
                           " > " + dir + "/python.log 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << kvtest::ReadFile(dir + "/python.log");
  for (const char* table : {"db3.dbf", "fp.dbf", "vfp.dbf"}) {
    SCOPED_TRACE(table);
    // Attached as delimited text, a dBASE table still opens as dBASE.
    ToolRun r = Kvmerge("-d 3 -l 4,1 " + dir + "/" + table);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], "driver 5, 6 fields, 4 records, 2 selected");
    EXPECT_EQ(r.lines[1], "fields\tNAME\tBORN\tAMOUNT\tCOUNT\tMEMBER\tNOTES");
    const std::vector<std::string> first = Split(r.lines[2]);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "Smith");
    EXPECT_EQ(first[5], "True");
    EXPECT_EQ(first[6], "line1\\nline2 \xC3\xA9");  // CR dropped from the memo
    const std::vector<std::string> last = Split(r.lines[3]);
    ASSERT_EQ(last.size(), 7u);
    EXPECT_EQ(last[0], "4");  // the deleted records are not counted
    EXPECT_EQ(last[1], "Last");
    EXPECT_EQ(last[6], "short");
  }
}

TEST(MergeToolJourney, BadRequestsAreRefused) {
  const std::string dir = kvtest::NewTempDir("kvmergebad");
  const std::string csv = dir + "/a.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "a,b\n1,2\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/empty.csv", ""));
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {"-d 69 " + csv, 2},
      {"-d x " + csv, 2},
      {"-r 2-1 " + csv, 1},
      {"-r 1-3 " + csv, 1},
      {"-r 1-2 " + csv, 1},  // one record: the first line names the fields
      {"-l 0 " + csv, 2},
      {"-r 1-2 -l 1 " + csv, 2},
      {dir + "/empty.csv", 1},
      {dir + "/missing.csv", 1},
      // A FIFO with no writer, as delimited text or as a dBASE table: refused
      // at once, never waited on.
      {dir + "/pipe.csv", 1},
      {"-d 4 " + dir + "/pipe.csv", 1},
      {"-d 5 " + dir + "/pipe.csv", 1},
  };
  ASSERT_EQ(mkfifo((dir + "/pipe.csv").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Kvmerge(c.args).status, c.status);
  }
}

}  // namespace
